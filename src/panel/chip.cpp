/*
 * Draws a capsule button whose look follows a selected flag that only setSelected changes; a click
 * goes out through the base button's signals and leaves the flag as it is. Its size is the capsule
 * label's measure of the title with the chip's insets, the same for preferred and minimum.
 */
#include "panel/chip.h"

#include <QPainter>

#include "controls/capsule_label.h"
#include "controls/focus_ring.h"
#include "controls/fonts.h"
#include "controls/theme.h"

namespace {

constexpr double kPoints = 11.5;
constexpr double kInsetX = 6;
constexpr double kInsetY = 5;
constexpr double kSelectedFill = 0.85;
constexpr double kFill = 0.08;
constexpr double kPressed = 0.6;

QFont chipFont() {
  return systemFont(kPoints, Weight::Medium);
}

}  // namespace

Chip::Chip(const QString& title, bool selected, QWidget* parent) : QAbstractButton(parent), m_selected(selected) {
  setText(title);
  setFocusPolicy(Qt::TabFocus);
  new FocusRing(*this, capsuleRing(*this));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Chip::setSelected(bool selected) {
  if (selected == m_selected) return;
  m_selected = selected;
  update();
}

QSize Chip::sizeHint() const {
  return capsuleLabelSize(text(), chipFont(), {kInsetX, kInsetY});
}

QSize Chip::minimumSizeHint() const {
  // A chip never shrinks below its whole title.
  return sizeHint();
}

void Chip::paintEvent(QPaintEvent*) {
  const Theme& t = themeFor(*this);
  // Selected chips get white text on the accent, others the primary colour on a faint fill;
  // pressing dims the whole capsule.
  const CapsuleLabel look{m_selected ? QColor(255, 255, 255) : t.primary,
                          m_selected ? withOpacity(t.accent, kSelectedFill) : withOpacity(t.primary, kFill),
                          isDown() ? kPressed : 1.0};
  QPainter painter(this);
  paintCapsuleLabel(painter, QRectF(rect()), text(), chipFont(), look);
}
