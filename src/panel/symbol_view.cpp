/*
 * Draws a symbol in a hue, centred in a fixed frame as wide as the larger of the given width and
 * the symbol's side, and as tall as that side.
 */
#include "panel/symbol_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

SymbolView::SymbolView(SymbolSpec symbol, Hue hue, double width, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_hue(hue) {
  const double side = symbolSide(m_symbol.points);
  setFixedSize(static_cast<int>(std::ceil(std::max(side, width))), static_cast<int>(std::ceil(side)));
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  drawSymbol(painter, QRectF(rect()).center(), m_symbol, color(themeFor(*this), m_hue));
}
