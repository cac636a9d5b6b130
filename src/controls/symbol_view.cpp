/*
 * Implements a fixed-size widget that draws one symbol centred in its frame. symbolFrame sets that
 * frame to the symbol's side, rounded up, and widens it to `width` when `width` is larger.
 */
#include "controls/symbol_view.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

QSize symbolFrame(const SymbolSpec& symbol, double width) {
  const double side = symbolSide(symbol.points);
  // For example, 13 points gives a side of 15.6, so width 0 gives a 16 × 16 frame and width 20
  // gives 20 × 16.
  return {static_cast<int>(std::ceil(std::max(side, width))), static_cast<int>(std::ceil(side))};
}

SymbolView::SymbolView(SymbolSpec symbol, Ink ink, double width, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_ink(std::move(ink)) {
  setFixedSize(symbolFrame(m_symbol, width));
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  drawSymbol(painter, QRectF(rect()).center(), m_symbol, m_ink.resolve(*this));
}
