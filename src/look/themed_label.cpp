/*
 * Draws one line of text, optionally after a symbol, in a theme colour looked up at each paint.
 * Each setter stores its value, then asks for new geometry and a repaint, so layouts see the
 * changed size hint. Size hints and painting share symbolWidth, which reserves the symbol's side
 * plus a gap when there is text.
 */
#include "look/themed_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

constexpr double kSymbolGap = 5;

}  // namespace

ThemedLabel::ThemedLabel(QFont font, Hue hue, QWidget* parent)
    : QWidget(parent), m_font(std::move(font)), m_hue(hue) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

void ThemedLabel::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  setAccessibleName(text);
  updateGeometry();
  update();
}

void ThemedLabel::setLook(QFont font, Hue hue) {
  m_font = std::move(font);
  m_hue = hue;
  updateGeometry();
  update();
}

void ThemedLabel::setSymbol(std::optional<SymbolSpec> symbol) {
  m_symbol = std::move(symbol);
  updateGeometry();
  update();
}

double ThemedLabel::symbolWidth() const {
  if (!m_symbol) return 0;
  return symbolSide(m_symbol->points) + (m_text.isEmpty() ? 0 : kSymbolGap);
}

QSize ThemedLabel::sizeHint() const {
  const QFontMetricsF metrics(m_font);
  // Height is the taller of one text line and the symbol's side, so either fits.
  const double height = std::max(metrics.ascent() + metrics.descent(), m_symbol ? symbolSide(m_symbol->points) : 0.0);
  return {static_cast<int>(std::ceil(symbolWidth() + metrics.horizontalAdvance(m_text))),
          static_cast<int>(std::ceil(height))};
}

// The minimum width keeps only the symbol and gap, letting the text elide down to nothing.
QSize ThemedLabel::minimumSizeHint() const {
  return {static_cast<int>(std::ceil(symbolWidth())), sizeHint().height()};
}

void ThemedLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor tint = color(themeFor(*this), m_hue);
  QRectF text(rect());
  if (m_symbol) {
    const double side = symbolSide(m_symbol->points);
    drawSymbol(painter, QPointF(side / 2, height() / 2.0), *m_symbol, tint);
    // The text starts after the symbol and gap, and is elided to fit the width that remains.
    text.setLeft(symbolWidth());
  }
  painter.setFont(m_font);
  painter.setPen(tint);
  const QString shown = QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, text.width());
  painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}
