/*
 * A button drawn as a link: an outward-arrow symbol, then the title, both in the theme's link
 * colour, with the full address as its tooltip. The constructor connects the button's clicked
 * signal to opening the address through QDesktopServices. sizeHint and paintEvent use the same
 * measures (symbol side, 6-point gap, 12-point title font), so the drawn parts fill exactly the
 * size the row asks for, and the fixed size policy keeps the row at that size.
 */
#include "panel/link_row.h"

#include <QDesktopServices>
#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "controls/focus_ring.h"
#include "controls/fonts.h"
#include "controls/shapes.h"
#include "controls/shown_text.h"
#include "controls/symbols.h"
#include "controls/theme.h"

namespace {

constexpr double kSymbolPoints = 11;
constexpr double kTitlePoints = 12;
constexpr double kSpacing = 6;
constexpr double kPressed = 0.6;

QFont titleFont() {
  return systemFont(kTitlePoints);
}

}  // namespace

LinkRow::LinkRow(const QString& title, QUrl address, QWidget* parent)
    : QAbstractButton(parent), m_address(std::move(address)) {
  setText(title);
  setPlainToolTip(*this, m_address.toString());
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::TabFocus);
  // The ring is 3 points wider than the row on each side and kFocusRingGap taller above and below,
  // with 4-point corners.
  new FocusRing(*this, [this] {
    return continuousRoundedRect(QRectF(rect()).adjusted(-3, -kFocusRingGap, 3, kFocusRingGap), 4);
  });
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(this, &QAbstractButton::clicked, this, [this] { QDesktopServices::openUrl(m_address); });
}

QSize LinkRow::sizeHint() const {
  const QFontMetricsF metrics(titleFont());
  // Width is symbol plus gap plus title advance, and height is the taller of symbol and text line.
  // Both are rounded up so nothing is cut.
  const double symbol = symbolSide(kSymbolPoints);
  return {static_cast<int>(std::ceil(symbol + kSpacing + metrics.horizontalAdvance(text()))),
          static_cast<int>(std::ceil(std::max(symbol, metrics.ascent() + metrics.descent())))};
}

void LinkRow::paintEvent(QPaintEvent*) {
  const QColor ink = themeFor(*this).link;
  const double symbol = symbolSide(kSymbolPoints);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(kPressed);
  drawSymbol(painter, QPointF(symbol / 2, height() / 2.0), SymbolSpec{"arrow.up.right.square", kSymbolPoints}, ink);
  painter.setPen(ink);
  painter.setFont(titleFont());
  painter.drawText(QRectF(symbol + kSpacing, 0, width() - symbol - kSpacing, height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text());
}
