/*
 * A symbol drawn as a borderless button: sized once from the symbol and frame width, repainted
 * only when its name or hue really changes, and painted at 0.6 opacity while pressed.
 */
#include "panel/symbol_button.h"

#include <QPainter>
#include <cmath>

SymbolButton::SymbolButton(SymbolSpec symbol, Hue hue, double width, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_hue(hue), m_width(width) {
  setFocusPolicy(Qt::NoFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The size is fixed once here; setSymbol changes only the name, never the points the size comes
  // from.
  setFixedSize(sizeHint());
}

void SymbolButton::setSymbol(const std::string& name) {
  if (name == m_symbol.name) return;
  m_symbol.name = name;
  update();
}

void SymbolButton::setHue(Hue hue) {
  if (hue == m_hue) return;
  m_hue = hue;
  update();
}

QSize SymbolButton::sizeHint() const {
  const double side = symbolSide(m_symbol.points);
  return {static_cast<int>(std::ceil(std::max(side, m_width))), static_cast<int>(std::ceil(side))};
}

void SymbolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(0.6);
  drawSymbol(painter, QRectF(rect()).center(), m_symbol, color(themeFor(*this), m_hue));
}
