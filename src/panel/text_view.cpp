/*
 * A text widget that measures and paints its string in its own font and theme hue. Tail and middle
 * fits keep a fixed one-line height and elide at paint time; wrap declares height-for-width, so
 * layouts ask heightForWidth how many lines a width needs. Setters that change the size go through
 * changed() to relayout and repaint; hue, alignment and opacity only repaint.
 */
#include "panel/text_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

namespace {

// 1 << 20, that is 1048576 pixels: a height so tall the wrapping measure is never cut short by it.
constexpr int kUnbounded = 1 << 20;

int up(double value) {
  return static_cast<int>(std::ceil(value));
}

}  // namespace

TextView::TextView(const QString& text, QFont font, Hue hue, Fit fit, QWidget* parent)
    : QWidget(parent), m_text(text), m_font(std::move(font)), m_hue(hue), m_fit(fit) {
  // Wrapped text grows in height with its lines; one-line text keeps the height of a single line.
  QSizePolicy policy(QSizePolicy::Preferred, fit == Fit::wrap ? QSizePolicy::Preferred : QSizePolicy::Fixed);
  policy.setHeightForWidth(fit == Fit::wrap);
  setSizePolicy(policy);
}

void TextView::changed() {
  updateGeometry();
  update();
}

void TextView::setText(const QString& text) {
  if (text == m_text) return;
  m_text = text;
  changed();
}

void TextView::setHue(Hue hue) {
  if (hue == m_hue) return;
  m_hue = hue;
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

void TextView::setTextOpacity(double opacity) {
  if (opacity == m_opacity) return;
  m_opacity = opacity;
  update();
}

bool TextView::fits() const {
  // Half a pixel of slack absorbs rounding: text with an advance of 100.4 still fits a width of
  // 100.
  return m_fit == Fit::wrap || QFontMetricsF(m_font).horizontalAdvance(m_text) <= width() + 0.5;
}

QSize TextView::sizeHint() const {
  const QFontMetricsF metrics(m_font);
  return {up(metrics.horizontalAdvance(m_text)), up(metrics.height())};
}

QSize TextView::minimumSizeHint() const {
  const QFontMetricsF metrics(m_font);
  // A wrapping view can shrink to about four average characters, never to nothing.
  if (m_fit == Fit::wrap) return {up(metrics.averageCharWidth() * 4), up(metrics.height())};
  return {0, up(metrics.height())};
}

bool TextView::hasHeightForWidth() const {
  return m_fit == Fit::wrap;
}

int TextView::heightForWidth(int width) const {
  if (m_fit != Fit::wrap) return sizeHint().height();
  const QRectF bounds = QFontMetricsF(m_font).boundingRect(QRectF(0, 0, width, kUnbounded),
                                                           Qt::TextWordWrap, m_text);
  // At least one line tall, whatever height the measured block comes to.
  return std::max(up(bounds.height()), up(QFontMetricsF(m_font).height()));
}

void TextView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::TextAntialiasing);
  painter.setFont(m_font);
  painter.setPen(color(themeFor(*this), m_hue));
  painter.setOpacity(m_opacity);
  const QRectF bounds(rect());
  if (m_fit == Fit::wrap) {
    painter.drawText(bounds, static_cast<int>(m_alignment) | Qt::TextWordWrap, m_text);
    return;
  }
  const Qt::TextElideMode mode = m_fit == Fit::middle ? Qt::ElideMiddle : Qt::ElideRight;
  const QString shown = QFontMetricsF(m_font).elidedText(m_text, mode, bounds.width());
  painter.drawText(bounds, static_cast<int>(m_alignment) | Qt::TextSingleLine, shown);
}
