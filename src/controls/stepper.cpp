/*
 * Implements a two-half stepper. A press records which half it hit, and the release emits
 * `stepped` only if it ends on that same half and the limits from setLimits allow that direction;
 * the Up and Down keys go through the same limit check. Painting fills the body, darkens the
 * pressed half by clipping, then draws a divider and two chevrons, dimming each blocked one. The
 * limits only gate emission and dimming, and the value itself stays with the owner.
 */
#include "controls/stepper.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "controls/focus_ring.h"
#include "controls/shapes.h"
#include "controls/theme.h"

namespace {

constexpr int kWidth = 13;
constexpr int kHeight = 22;

// A small chevron pointing up (+1) or down (-1), centred on `centre`.
QPainterPath chevron(QPointF centre, int direction) {
  QPainterPath path;
  // h carries the sign. For +1 the two ends sit below the centre and the tip above it, so the
  // chevron points up; -1 mirrors it.
  const double w = 3, h = 1.8 * direction;
  path.moveTo(centre + QPointF(-w, h / 2));
  path.lineTo(centre + QPointF(0, -h / 2));
  path.lineTo(centre + QPointF(w, h / 2));
  return path;
}

}  // namespace

Stepper::Stepper(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setFixedSize(kWidth, kHeight);
  setFocusPolicy(Qt::TabFocus);
  // The ring lies kFocusRingGap outside the widget, and its radius grows by the same gap so it
  // stays concentric with the 4-point outline.
  new FocusRing(*this, [this] {
    return continuousRoundedRect(QRectF(rect()).adjusted(-kFocusRingGap, -kFocusRingGap, kFocusRingGap, kFocusRingGap),
                                 4 + kFocusRingGap);
  });
}

QSize Stepper::sizeHint() const {
  return {kWidth, kHeight};
}

void Stepper::setLimits(bool canStepUp, bool canStepDown) {
  m_canUp = canStepUp;
  m_canDown = canStepDown;
  update();
}

int Stepper::halfAt(QPointF point) const {
  // 0 means outside the widget. At height 22, a y below 11 is the upper half (+1) and anything
  // else is the lower half (-1).
  if (!rect().contains(point.toPoint())) return 0;
  return point.y() < height() / 2.0 ? 1 : -1;
}

void Stepper::mousePressEvent(QMouseEvent* event) {
  // A press with any button other than the left one records 0, so it can never produce a step.
  m_pressed = event->button() == Qt::LeftButton ? halfAt(event->position()) : 0;
  update();
}

void Stepper::mouseReleaseEvent(QMouseEvent* event) {
  const int half = m_pressed;
  m_pressed = 0;
  update();
  // The press is cleared before these checks so the pressed shade goes away even when nothing is
  // emitted. Releasing off the widget or over the other half cancels the step.
  if (half == 0 || halfAt(event->position()) != half) return;
  if ((half > 0 && m_canUp) || (half < 0 && m_canDown)) emit stepped(half);
}

// The arrow keys step as a click on each half does.
void Stepper::keyPressEvent(QKeyEvent* event) {
  const int half = event->key() == Qt::Key_Up ? 1 : event->key() == Qt::Key_Down ? -1 : 0;
  // Other keys, and arrows held with a modifier, are passed to QWidget so they can reach other
  // handlers.
  if (half == 0 || event->modifiers() != Qt::NoModifier) return QWidget::keyPressEvent(event);
  if ((half > 0 && m_canUp) || (half < 0 && m_canDown)) emit stepped(half);
}

void Stepper::paintEvent(QPaintEvent*) {
  const Theme& t = themeFor(*this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The body is inset by half the 1-point stroke so the outline stays inside the widget's edge.
  const QRectF body = insetForStroke(QRectF(rect()), 1);
  const QPainterPath outline = continuousRoundedRect(body, 4);
  painter.fillPath(outline, withOpacity(t.primary, 0.08));
  if (m_pressed != 0) {
    const QRectF half = m_pressed > 0 ? QRectF(body.left(), body.top(), body.width(), body.height() / 2)
                                      : QRectF(body.left(), body.center().y(), body.width(), body.height() / 2);
    painter.save();
    // Clipping to one half lets the darker fill keep the outline's rounded corners.
    painter.setClipRect(half);
    painter.fillPath(outline, withOpacity(t.primary, 0.12));
    painter.restore();
  }
  painter.strokePath(outline, QPen(withOpacity(t.primary, 0.15), 1));
  painter.setPen(QPen(withOpacity(t.primary, 0.12), 1));
  painter.drawLine(QPointF(body.left() + 2, body.center().y()), QPointF(body.right() - 2, body.center().y()));
  const auto arrow = [&](int direction, bool enabled) {
    // Each chevron sits a quarter of the height from its end, which is the middle of its half.
    const double y = direction > 0 ? body.top() + body.height() / 4 : body.bottom() - body.height() / 4;
    painter.strokePath(chevron(QPointF(body.center().x(), y), direction),
                       QPen(withOpacity(t.primary, enabled ? 1 : 0.3), 1.3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  };
  arrow(1, m_canUp);
  arrow(-1, m_canDown);
}
