#include "tour/pill.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "look/fonts.h"
#include "look/shapes.h"
#include "look/theme.h"
#include "tour/palette.h"

namespace {

constexpr double kPoints = 11;
constexpr double kInsetX = 9;
constexpr double kInsetY = 4;
constexpr double kFaintFill = 0.18;

QFont pillFont() {
  return systemFont(kPoints, Weight::Medium);
}

}  // namespace

PillColours pillColours(bool filled) {
  if (filled) return {Qt::white, Palette::red()};
  return {Palette::red(), withOpacity(Palette::red(), kFaintFill)};
}

Pill::Pill(QString text, bool filled, QWidget* parent) : QWidget(parent), m_text(std::move(text)), m_filled(filled) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize Pill::sizeHint() const {
  const QFontMetricsF metrics(pillFont());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(m_text) + 2 * kInsetX)),
          static_cast<int>(std::ceil(metrics.ascent() + metrics.descent() + 2 * kInsetY))};
}

void Pill::paintEvent(QPaintEvent*) {
  const PillColours colours = pillColours(m_filled);
  const QRectF bounds(rect());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(capsule(bounds), colours.fill);
  painter.setPen(colours.text);
  painter.setFont(pillFont());
  painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, m_text);
}
