/*
 * Draws one symbol at a fixed square size, either as a plain view or as a clickable button. Both
 * widgets size themselves from the symbol's points through side(). Both paint the symbol centred
 * in their rect, with the ink resolved against the widget each time they draw, so a hue follows
 * the current theme.
 */
#include "tour/symbol_widgets.h"

#include <QPainter>
#include <cmath>

namespace {

// Painter opacity for the whole symbol while the button is held down; otherwise the painter keeps
// its default full opacity.
constexpr double kPressed = 0.6;

QSize side(const SymbolSpec& symbol) {
  // Rounds up so a fractional side is never clipped: a side of 20.3 gives a 21 by 21 widget.
  const int pixels = static_cast<int>(std::ceil(symbolSide(symbol.points)));
  return {pixels, pixels};
}

}  // namespace

SymbolView::SymbolView(SymbolSpec symbol, Ink ink, QWidget* parent)
    : QWidget(parent), m_symbol(std::move(symbol)), m_ink(std::move(ink)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SymbolView::sizeHint() const {
  return side(m_symbol);
}

void SymbolView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  drawSymbol(painter, QRectF(rect()).center(), m_symbol, m_ink.resolve(*this));
}

SymbolButton::SymbolButton(SymbolSpec symbol, Ink ink, const QString& tooltip, QWidget* parent)
    : QAbstractButton(parent), m_symbol(std::move(symbol)), m_ink(std::move(ink)) {
  setToolTip(tooltip);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setCursor(Qt::PointingHandCursor);
}

QSize SymbolButton::sizeHint() const {
  return side(m_symbol);
}

void SymbolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  if (isDown()) painter.setOpacity(kPressed);
  drawSymbol(painter, QRectF(rect()).center(), m_symbol, m_ink.resolve(*this));
}
