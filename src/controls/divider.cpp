#include "controls/divider.h"

#include <QPainter>

#include "controls/theme.h"

namespace {

// The desktop's separator: the text colour, faint.
constexpr double kSeparator = 0.2;

}  // namespace

Divider::Divider(double opacity, QWidget* parent) : QWidget(parent), m_look(opacity) {
  // The fixed height with an expanding width lets a layout stretch the line across while it asks
  // for only 1 × 1.
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

Divider::Divider(QColor color, QWidget* parent) : QWidget(parent), m_look(color) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
  const QColor* fixed = std::get_if<QColor>(&m_look);
  // For example, an opacity of 0.5 draws the primary at 0.1.
  const QColor line = fixed ? *fixed : withOpacity(themeFor(*this).primary, kSeparator * std::get<double>(m_look));
  QPainter(this).fillRect(rect(), line);
}
