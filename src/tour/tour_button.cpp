#include "tour/tour_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "look/fonts.h"
#include "look/layer.h"
#include "look/shapes.h"
#include "look/theme.h"
#include "tour/palette.h"

namespace {

constexpr double kPoints = 13;
constexpr double kInsetX = 18;
constexpr double kInsetY = 8;
constexpr double kFaintFill = 0.1;
constexpr double kPressed = 0.7;

QFont labelFont() {
  return systemFont(kPoints, Weight::Medium);
}

}  // namespace

TourButtonLook tourButtonLook(const TourButtonStyle& style, bool pressed) {
  TourButtonLook look;
  look.text = style.primary ? Palette::page() : QColor(Qt::white);
  look.fill = style.primary ? QColor(Qt::white) : withOpacity(Qt::white, kFaintFill);
  look.opacity = pressed ? kPressed : 1.0;
  return look;
}

TourButton::TourButton(const QString& label, TourButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
  setText(label);
  // The tour answers its keys through shortcuts; a focused button would only add a ring.
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

QSize TourButton::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 2 * kInsetX)),
          static_cast<int>(std::ceil(metrics.ascent() + metrics.descent() + 2 * kInsetY))};
}

void TourButton::paintEvent(QPaintEvent*) {
  const TourButtonLook l = look();
  const QRectF bounds(rect());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  drawLayer(painter, bounds, l.opacity, [&](QPainter& p) {
    p.fillPath(capsule(bounds), l.fill);
    p.setPen(l.text);
    p.setFont(labelFont());
    p.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text());
  });
}

bool TourButton::hitButton(const QPoint& pos) const {
  return capsule(QRectF(rect())).contains(QPointF(pos) + QPointF(0.5, 0.5));
}
