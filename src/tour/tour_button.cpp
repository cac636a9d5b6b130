/*
 * Draws the tour's capsule buttons. tourButtonLook turns the style and the pressed state into text
 * colour, fill and opacity, and paintEvent applies them to a capsule sized from the label plus
 * fixed insets. A focus ring follows the capsule, and clicks count only on its shape.
 */
#include "tour/tour_button.h"

#include <QPainter>

#include "controls/capsule_label.h"
#include "controls/focus_ring.h"
#include "controls/fonts.h"
#include "controls/theme.h"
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
  // Primary buttons invert: page-coloured text on solid white, while the others keep white text on
  // a 10% white fill.
  look.text = style.primary ? Palette::page() : QColor(Qt::white);
  look.fill = style.primary ? QColor(Qt::white) : withOpacity(Qt::white, kFaintFill);
  look.opacity = pressed ? kPressed : 1.0;
  return look;
}

TourButton::TourButton(const QString& label, TourButtonStyle style, QWidget* parent)
    : QAbstractButton(parent), m_style(style) {
  setText(label);
  setFocusPolicy(Qt::TabFocus);
  new FocusRing(*this, capsuleRing(*this));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

QSize TourButton::sizeHint() const {
  return capsuleLabelSize(text(), labelFont(), {kInsetX, kInsetY});
}

void TourButton::paintEvent(QPaintEvent*) {
  const TourButtonLook l = look();
  QPainter painter(this);
  paintCapsuleLabel(painter, QRectF(rect()), text(), labelFont(), {l.text, l.fill, l.opacity});
}

bool TourButton::hitButton(const QPoint& pos) const {
  // Points in the corners outside the rounded ends are not hits, so pressing there does not press
  // the button.
  return onCapsule(rect(), pos);
}
