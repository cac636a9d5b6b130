#include "controls/rolling_text.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include "controls/animation.h"
#include "controls/easing.h"

TextChange textChange(const QString& from, const QString& to) {
  const int shorter = static_cast<int>(std::min(from.size(), to.size()));
  TextChange change;
  while (change.prefix < shorter && from[change.prefix] == to[change.prefix]) ++change.prefix;
  while (change.suffix < shorter - change.prefix &&
         from[from.size() - 1 - change.suffix] == to[to.size() - 1 - change.suffix])
    ++change.suffix;
  return change;
}

RollingText::RollingText(QFont font, Ink ink, QWidget* parent)
    : TextView(QString(), std::move(font), std::move(ink), Fit::tail, parent),
      m_roll(this, 1, [this](double progress) {
        m_progress = progress;
        update();
      }) {}

void RollingText::rollTo(const QString& text, bool animated, double seconds) {
  if (text == this->text()) return;
  m_from = this->text();
  setText(text);
  if (!animated || m_from.isEmpty()) return m_roll.set(1);
  m_roll.set(0);
  m_roll.easeTo(1, seconds, kEaseInOut);
}

void RollingText::paintEvent(QPaintEvent* event) {
  if (!m_roll.running()) return TextView::paintEvent(event);
  const QString to = text();
  const TextChange change = textChange(m_from, to);
  const QString prefix = to.left(change.prefix);
  const QString gone = m_from.mid(change.prefix, m_from.size() - change.prefix - change.suffix);
  const QString coming = to.mid(change.prefix, to.size() - change.prefix - change.suffix);
  const QString suffix = to.right(change.suffix);
  const QFontMetricsF metrics(textFont());
  const double t = m_progress, rise = height();
  const double start = metrics.horizontalAdvance(prefix);
  const double after = start + metrics.horizontalAdvance(gone) * (1 - t) + metrics.horizontalAdvance(coming) * t;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(rect());
  painter.setFont(textFont());
  painter.setPen(ink().resolve(*this));
  const auto draw = [&](double x, double y, const QString& part) {
    painter.drawText(QRectF(x, y, width() * 2, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part);
  };
  draw(0, 0, prefix);
  draw(after, 0, suffix);
  painter.setOpacity(1 - t);
  draw(start, -rise * t, gone);
  painter.setOpacity(t);
  draw(start, rise * (1 - t), coming);
}
