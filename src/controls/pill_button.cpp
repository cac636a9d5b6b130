/*
 * Paints a capsule text button whose colours come from pillLook(), which depends only on style,
 * enabled state, pressed state and theme. The size hint, painting and hit test all go through the
 * capsule-label helpers with the same font and insets, so the button's hint, drawing and clickable
 * shape match. Its height depends only on the font and insets, and is measured on an empty label.
 */
#include "controls/pill_button.h"

#include <QPainter>

#include "controls/capsule_label.h"
#include "controls/focus_ring.h"
#include "controls/fonts.h"

namespace {

constexpr double kPoints = 11;
constexpr double kInsetX = 9;
constexpr double kInsetY = 4;
constexpr double kNeutralFill = 0.1;
constexpr double kTintFill = 0.16;
constexpr double kDisabled = 0.4;
constexpr double kPressed = 0.6;

QFont labelFont() {
  return systemFont(kPoints, Weight::Medium);
}

}  // namespace

int pillButtonHeight() {
  // An empty label gives the capsule's height alone; only the height is used here.
  return capsuleLabelSize(QString(), labelFont(), {kInsetX, kInsetY}).height();
}

PillLook pillLook(const PillButtonStyle& style, bool enabled, bool pressed, const Theme& theme) {
  // A neutral (secondary) pill reads in the primary colour: secondary on secondary would fade out.
  const bool neutral = style.tint == Hue::Secondary;
  const QColor tint = color(theme, style.tint);
  PillLook look;
  if (style.filled) {
    // A filled pill is the solid tint with white text, whatever the tint.
    look.text = QColor(255, 255, 255);
    look.fill = tint;
  } else {
    look.text = neutral ? theme.primary : tint;
    look.fill = neutral ? withOpacity(theme.primary, kNeutralFill) : withOpacity(tint, kTintFill);
  }
  // Disabled wins over pressed: a button that is both disabled and down is drawn at 0.4, not 0.6.
  look.opacity = !enabled ? kDisabled : pressed ? kPressed : 1.0;
  return look;
}

PillButton::PillButton(const QString& label, PillButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
  setText(label);
  setFocusPolicy(Qt::TabFocus);
  new FocusRing(*this, capsuleRing(*this));
  // A fixed policy, with the minimum equal to the hint, keeps the capsule from stretching or
  // clipping its label.
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

PillLook PillButton::look() const {
  return pillLook(m_style, isEnabled(), isDown(), themeFor(*this));
}

QSize PillButton::sizeHint() const {
  return capsuleLabelSize(text(), labelFont(), {kInsetX, kInsetY});
}

QSize PillButton::minimumSizeHint() const {
  return sizeHint();
}

void PillButton::paintEvent(QPaintEvent*) {
  const PillLook l = look();
  QPainter painter(this);
  paintCapsuleLabel(painter, QRectF(rect()), text(), labelFont(), {l.text, l.fill, l.opacity});
}

bool PillButton::hitButton(const QPoint& pos) const {
  return onCapsule(rect(), pos);
}
