#include "panel/chip.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "look/fonts.h"
#include "look/shapes.h"
#include "look/theme.h"

namespace {

constexpr double kPoints = 11.5;
constexpr double kInsetY = 5;
constexpr double kSelectedFill = 0.85;
constexpr double kFill = 0.08;

QFont chipFont() {
  return systemFont(kPoints, Weight::Medium);
}

}  // namespace

Chip::Chip(const QString& title, bool selected, QWidget* parent) : QAbstractButton(parent), m_selected(selected) {
  setText(title);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Chip::setSelected(bool selected) {
  if (selected == m_selected) return;
  m_selected = selected;
  update();
}

QSize Chip::sizeHint() const {
  const QFontMetricsF metrics(chipFont());
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text()) + 12)),
          static_cast<int>(std::ceil(metrics.height() + 2 * kInsetY))};
}

QSize Chip::minimumSizeHint() const {
  return sizeHint();
}

void Chip::paintEvent(QPaintEvent*) {
  const Theme& t = themeFor(*this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(0.6);
  const QRectF bounds(rect());
  painter.fillPath(capsule(bounds), m_selected ? withOpacity(t.accent, kSelectedFill) : withOpacity(t.primary, kFill));
  painter.setFont(chipFont());
  painter.setPen(m_selected ? QColor(255, 255, 255) : t.primary);
  painter.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine, text());
}
