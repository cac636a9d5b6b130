#include "tour/text_block.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Lays the text out in `width` (unbounded when it does not wrap) and places each line.
TextLines place(QTextLayout& layout, double width, bool wraps, double spacing, Qt::Alignment alignment) {
  // A line laid out without a width is aligned when drawn.
  QTextOption option(wraps ? alignment : Qt::AlignLeft);
  option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
  layout.setTextOption(option);
  TextLines lines;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(wraps ? width : std::numeric_limits<int>::max() / 4.0);
    if (lines.count > 0) lines.height += spacing;
    line.setPosition(QPointF(0, lines.height));
    lines.height += line.height();
    lines.width = std::max(lines.width, line.naturalTextWidth());
    ++lines.count;
  }
  layout.endLayout();
  return lines;
}

int up(double value) {
  return static_cast<int>(std::ceil(value - 1e-6));
}

}  // namespace

QColor Ink::resolve(const QWidget& widget) const {
  if (const QColor* fixed = std::get_if<QColor>(&value)) return *fixed;
  return color(themeFor(widget), std::get<Hue>(value));
}

TextBlock::TextBlock(QString text, QFont font, Ink ink, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_ink(std::move(ink)) {
  setAttribute(Qt::WA_TranslucentBackground);
  changed();
}

void TextBlock::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  changed();
}

void TextBlock::setInk(Ink ink) {
  m_ink = std::move(ink);
  update();
}

void TextBlock::setWraps(bool wraps) {
  m_wraps = wraps;
  changed();
}

void TextBlock::setAlignment(Qt::Alignment alignment) {
  m_alignment = alignment & Qt::AlignHorizontal_Mask;
  update();
}

void TextBlock::setLineSpacing(double extra) {
  m_lineSpacing = extra;
  changed();
}

void TextBlock::setTracking(double points) {
  m_font.setLetterSpacing(QFont::AbsoluteSpacing, points);
  changed();
}

void TextBlock::changed() {
  // A fixed height would cap a wrapping text at one line: layouts never exceed a fixed size hint.
  QSizePolicy policy(m_wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed,
                     m_wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(m_wraps);
  setSizePolicy(policy);
  updateGeometry();
  update();
}

TextLines TextBlock::lines(double width) const {
  QTextLayout layout(m_text, m_font);
  return place(layout, width, m_wraps, m_lineSpacing, m_alignment);
}

QSize TextBlock::sizeHint() const {
  // Unwrapped, the text's natural size; a wrapping text asks for that too and takes less.
  const TextLines natural = lines(std::numeric_limits<int>::max() / 4.0);
  return {up(natural.width), up(natural.height)};
}

QSize TextBlock::minimumSizeHint() const {
  if (!m_wraps) return sizeHint();
  return {0, up(lines(std::numeric_limits<int>::max() / 4.0).height)};
}

int TextBlock::heightForWidth(int width) const {
  // Layouts ask with the width they offer, which a text of fixed width never takes.
  return up(lines(std::clamp(width, minimumWidth(), maximumWidth())).height);
}

void TextBlock::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setPen(m_ink.resolve(*this));
  QTextLayout layout(m_text, m_font);
  place(layout, width(), m_wraps, m_lineSpacing, m_alignment);
  if (!m_wraps) {
    // One line, aligned by hand: it was laid out without a width.
    const double natural = layout.lineAt(0).isValid() ? layout.lineAt(0).naturalTextWidth() : 0;
    double x = 0;
    if (m_alignment & Qt::AlignHCenter) x = (width() - natural) / 2;
    if (m_alignment & Qt::AlignRight) x = width() - natural;
    layout.draw(&painter, QPointF(x, 0));
    return;
  }
  layout.draw(&painter, QPointF(0, 0));
}
