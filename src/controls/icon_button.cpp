/*
 * Draws a fixed-size round button: a translucent disc in the primary colour with a symbol rotated
 * about the disc's centre. Its colours come from iconButtonLook(). The focus ring, the painting
 * and the hit test all use circle(), so the ring, the drawing and the clickable area share one
 * shape.
 */
#include "controls/icon_button.h"

#include <QPainter>
#include <QPainterPath>

#include "controls/focus_ring.h"

namespace {

constexpr int kSide = 26;
constexpr double kFill = 0.08;
constexpr double kPressedFill = 0.16;

}  // namespace

IconButtonLook iconButtonLook(bool pressed, const Theme& theme) {
  // Pressing doubles the disc's opacity, from 0.08 to 0.16 of the primary colour, while the symbol
  // stays in the secondary colour.
  return {withOpacity(theme.primary, pressed ? kPressedFill : kFill), theme.secondary};
}

IconButton::IconButton(SymbolSpec symbol, QWidget* parent) : QAbstractButton(parent), m_symbol(std::move(symbol)) {
  setFocusPolicy(Qt::TabFocus);
  new FocusRing(*this, [this] {
    QPainterPath ring;
    // The ring is the circle grown by kFocusRingGap on every side.
    ring.addEllipse(circle().adjusted(-kFocusRingGap, -kFocusRingGap, kFocusRingGap, kFocusRingGap));
    return ring;
  });
  setFixedSize(kSide, kSide);
}

void IconButton::setRotation(double degrees) {
  m_rotation = degrees;
  update();
}

QSize IconButton::sizeHint() const {
  return {kSide, kSide};
}

QRectF IconButton::circle() const {
  const QRectF bounds(rect());
  return QRectF(bounds.center().x() - kSide / 2.0, bounds.center().y() - kSide / 2.0, kSide, kSide);
}

void IconButton::paintEvent(QPaintEvent*) {
  const IconButtonLook look = iconButtonLook(isDown(), themeFor(*this));
  const QRectF c = circle();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.setPen(Qt::NoPen);
  painter.setBrush(look.circle);
  painter.drawEllipse(c);
  // Moving the origin to the centre before rotating makes the symbol, drawn at the origin, turn
  // about its own middle.
  painter.translate(c.center());
  painter.rotate(m_rotation);
  drawSymbol(painter, QPointF(0, 0), m_symbol, look.foreground);
}

bool IconButton::hitButton(const QPoint& pos) const {
  QPainterPath path;
  path.addEllipse(circle());
  // The half-pixel shift tests the middle of the pixel at pos, so an edge pixel counts by where
  // its centre falls.
  return path.contains(QPointF(pos) + QPointF(0.5, 0.5));
}
