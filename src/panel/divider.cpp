/*
 * Paints a one-pixel line across its full width in the theme's primary colour, faded to 0.2 times
 * the given opacity.
 */
#include "panel/divider.h"

#include <QPainter>

#include "look/theme.h"

namespace {

// The desktop's separator: the text colour, faint.
constexpr double kSeparator = 0.2;

}  // namespace

Divider::Divider(double opacity, QWidget* parent) : QWidget(parent), m_opacity(opacity) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Divider::sizeHint() const {
  return {1, 1};
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // An opacity of 0.5 gives an alpha of 0.1.
  painter.fillRect(rect(), withOpacity(themeFor(*this).primary, kSeparator * m_opacity));
}
