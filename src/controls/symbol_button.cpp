/*
 * Implements a button that draws only a symbol. Its frame comes from symbolFrame and is fixed at
 * construction, the symbol is drawn centred in the ink resolved for this widget, and it is painted
 * at 60% opacity while held down. setSymbol and setInk repaint only when the value actually
 * changes.
 */
#include "controls/symbol_button.h"

#include <QPainter>

#include "controls/focus_ring.h"
#include "controls/symbol_view.h"

namespace {

constexpr double kPressed = 0.6;

}  // namespace

SymbolButton::SymbolButton(SymbolSpec symbol, Ink ink, double width, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_ink(std::move(ink)), m_width(width) {
  setFocusPolicy(Qt::TabFocus);
  new FocusRing(*this, capsuleRing(*this));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // The size is fixed once here from the symbol's points and the width; setSymbol changes only the
  // name, so the frame stays the same.
  setFixedSize(sizeHint());
}

void SymbolButton::setSymbol(const std::string& name) {
  if (name == m_symbol.name) return;
  m_symbol.name = name;
  update();
}

void SymbolButton::setInk(Ink ink) {
  if (ink == m_ink) return;
  m_ink = std::move(ink);
  update();
}

QSize SymbolButton::sizeHint() const {
  return symbolFrame(m_symbol, m_width);
}

void SymbolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isDown()) painter.setOpacity(kPressed);
  // The ink is resolved against this widget at each paint rather than once when it is stored.
  drawSymbol(painter, QRectF(rect()).center(), m_symbol, m_ink.resolve(*this));
}
