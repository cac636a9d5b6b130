/*
 * Draws the switch as a checkable button: a click flips it and the clicked signal goes out as
 * switched, while setOn changes it with every signal blocked.
 */
#include "look/toggle_switch.h"

#include <QPainter>
#include <QSignalBlocker>

#include "look/shapes.h"
#include "look/theme.h"

namespace {

constexpr int kWidth = 26;
constexpr int kHeight = 15;
constexpr double kKnobInset = 1.5;

}  // namespace

ToggleSwitch::ToggleSwitch(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
  // Only clicked is forwarded, which setChecked from code does not emit.
  connect(this, &QAbstractButton::clicked, this, [this](bool checked) { emit switched(checked); });
}

QSize ToggleSwitch::sizeHint() const {
  return {kWidth, kHeight};
}

void ToggleSwitch::setOn(bool on) {
  const QSignalBlocker quiet(this);
  setChecked(on);
  update();
}

void ToggleSwitch::paintEvent(QPaintEvent*) {
  const Theme& t = themeFor(*this);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The track keeps its fixed size and is centred in whatever rect the layout gives the widget.
  const QRectF track = QRectF(0, 0, kWidth, kHeight).translated(QRectF(rect()).center() - QPointF(kWidth, kHeight) / 2);
  painter.setOpacity(isEnabled() ? 1 : 0.4);
  painter.fillPath(capsule(track), isChecked() ? t.accent : withOpacity(t.primary, 0.15));
  // The knob's side is the height less both insets, 15 − 3 = 12; on, it sits against the track's
  // right end, off against its left.
  const double knob = kHeight - 2 * kKnobInset;
  const double x = isChecked() ? track.right() - kKnobInset - knob : track.left() + kKnobInset;
  const QRectF knobRect(x, track.top() + kKnobInset, knob, knob);
  painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
  painter.setBrush(QColor(255, 255, 255));
  painter.drawEllipse(knobRect);
}
