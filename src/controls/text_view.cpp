/*
 * Shows a text kept exact in m_text but measured and drawn in its shown form m_shown, which
 * setText makes once per change. Wrapping text is measured and painted through place(), which lays
 * out a QTextLayout line by line; one-line text uses plain font metrics and is elided when
 * painted. Setters that change the size go through changed(), which asks the layout again and
 * repaints; ink and alignment only repaint. Height for width is offered only for Fit::wrap.
 */
#include "controls/text_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

#include "controls/shown_text.h"

namespace {

// 1 << 20 (1048576) points, a line width no text reaches: the width of a line that must not wrap.
constexpr double kUnbounded = 1 << 20;
constexpr double kSymbolGap = 5;

// Rounds up, but lets a value a hair above a whole number stay there: 20.0000001 gives 20, and
// 20.5 gives 21.
int up(double value) {
  return static_cast<int>(std::ceil(value - 1e-6));
}

// Lays the text out in `width` (unbounded when it does not wrap) and places each line.
TextLines place(QTextLayout& layout, double width, bool wraps, double spacing, Qt::Alignment alignment) {
  // A line that does not wrap is kUnbounded wide, so any alignment but left would move its text
  // far away; QTextOption takes only the horizontal bits.
  QTextOption option(wraps ? (alignment & Qt::AlignHorizontal_Mask) : Qt::AlignLeft);
  option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  TextLines lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(wraps ? width : kUnbounded);
    // Spacing goes only between lines: two lines of 16 with spacing 4 give a height of 36.
    if (lines.count > 0) lines.height += spacing;
    line.setPosition(QPointF(0, lines.height));
    lines.height += line.height();
    lines.width = std::max(lines.width, line.naturalTextWidth());
    ++lines.count;
  }
  layout.endLayout();
  return lines;
}

}  // namespace

TextView::TextView(const QString& text, QFont font, Ink ink, Fit fit, QWidget* parent)
    : QWidget(parent), m_font(std::move(font)), m_ink(std::move(ink)), m_fit(fit) {
  QSizePolicy policy(QSizePolicy::Preferred, fit == Fit::wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(fit == Fit::wrap);
  setSizePolicy(policy);
  setText(text);
}

void TextView::changed() {
  updateGeometry();
  update();
}

void TextView::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  // What is drawn and measured: the text may come from outside.
  m_shown = m_fit == Fit::wrap ? withVisibleControls(text) : asOneLine(text);
  setAccessibleName(m_shown);
  changed();
}

void TextView::setInk(Ink ink) {
  if (ink == m_ink) return;
  m_ink = std::move(ink);
  update();
}

void TextView::setFont(const QFont& font) {
  if (font == m_font) return;
  m_font = font;
  changed();
}

void TextView::setAlignment(Qt::Alignment alignment) {
  m_alignment = alignment;
  update();
}

void TextView::setLineSpacing(double extra) {
  m_lineSpacing = extra;
  changed();
}

void TextView::setTracking(double points) {
  m_font.setLetterSpacing(QFont::AbsoluteSpacing, points);
  changed();
}

void TextView::setSymbol(std::optional<SymbolSpec> symbol) {
  m_symbol = std::move(symbol);
  changed();
}

double TextView::symbolWidth() const {
  if (!m_symbol) return 0;
  // The gap follows the symbol only when there is text after it.
  return symbolSide(m_symbol->points) + (m_shown.isEmpty() ? 0 : kSymbolGap);
}

int textLineHeight(const QFont& font) {
  return up(QFontMetricsF(font).height());
}

TextLines TextView::lines(double width) const {
  QTextLayout layout(m_shown, m_font);
  return place(layout, width, m_fit == Fit::wrap, m_lineSpacing, m_alignment);
}

QSize TextView::sizeHint() const {
  const QFontMetricsF metrics(m_font);
  if (m_fit == Fit::wrap) {
    // A wrapping text asks for its natural width too, and takes less.
    const TextLines natural = lines(kUnbounded);
    return {up(natural.width), up(natural.height)};
  }
  // One line is as tall as the font's line or the symbol, whichever is more.
  const double side = m_symbol ? symbolSide(m_symbol->points) : 0.0;
  return {up(symbolWidth() + metrics.horizontalAdvance(m_shown)), std::max(textLineHeight(m_font), up(side))};
}

QSize TextView::minimumSizeHint() const {
  const QFontMetricsF metrics(m_font);
  if (m_fit == Fit::wrap) return {up(metrics.averageCharWidth() * 4), up(metrics.height())};
  return {up(symbolWidth()), sizeHint().height()};
}

int TextView::heightForWidth(int width) const {
  if (m_fit != Fit::wrap) return sizeHint().height();
  // Layouts ask with the width they offer, which a text of fixed width never takes.
  const double used = std::clamp(width, minimumWidth(), maximumWidth());
  // Never less than one line, so empty text keeps its place.
  return std::max(up(lines(used).height), up(QFontMetricsF(m_font).height()));
}

void TextView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(m_ink.resolve(*this));
  if (m_fit == Fit::wrap) {
    paintWrapped(painter);
  } else {
    paintLine(painter);
  }
}

void TextView::paintLine(QPainter& painter) {
  QRectF bounds(rect());
  if (m_symbol) {
    // The symbol sits centred in its own square at the left, in the pen's colour, and the text
    // starts after it and its gap.
    drawSymbol(painter, QPointF(symbolSide(m_symbol->points) / 2, height() / 2.0), *m_symbol, painter.pen().color());
    bounds.setLeft(symbolWidth());
  }
  painter.setFont(m_font);
  const Qt::TextElideMode mode = m_fit == Fit::middle ? Qt::ElideMiddle : Qt::ElideRight;
  // Cut to the width left after the symbol: at the end, or in the middle for Fit::middle.
  const QString shown = QFontMetricsF(m_font).elidedText(m_shown, mode, bounds.width());
  painter.drawText(bounds, static_cast<int>(m_alignment) | Qt::TextSingleLine, shown);
}

void TextView::paintWrapped(QPainter& painter) {
  QTextLayout layout(m_shown, m_font);
  const TextLines placed = place(layout, width(), true, m_lineSpacing, m_alignment);
  double top = 0;
  // The block of lines is placed vertically by the alignment: 30 points of text in a 50-point
  // widget start at 10 when centred, at 20 at the bottom, and at 0 otherwise.
  if (m_alignment & Qt::AlignVCenter) top = (height() - placed.height) / 2;
  if (m_alignment & Qt::AlignBottom) top = height() - placed.height;
  layout.draw(&painter, QPointF(0, top));
}
