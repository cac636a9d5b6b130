/*
 * Animates a text change by splitting the old and new strings into a shared start, the two
 * differing middles and a shared end, and placing those four parts on each frame. textChange()
 * finds the split, rollFrame() turns progress into positions and opacities, and paintEvent()
 * measures the parts and draws them. rollTo() restarts a ValueAnimator whose callback stores the
 * progress and repaints. While no roll runs, TextView paints as usual.
 */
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
  // The common end may only use what the common start left over, so the two never overlap: from
  // "19" to "199" gives prefix 2 and suffix 0.
  while (change.suffix < shorter - change.prefix &&
         from[from.size() - 1 - change.suffix] == to[to.size() - 1 - change.suffix])
    ++change.suffix;
  return change;
}

RollFrame rollFrame(const RollWidths& widths, double progress, double height) {
  // out runs from 0 to 1 over the first half and in over the second: at progress 0.25, out is 0.5
  // and in is 0.
  const double out = std::clamp(2 * progress, 0.0, 1.0);
  const double in = std::clamp(2 * progress - 1, 0.0, 1.0);
  // The end slides in the half whose figures are the narrower, so it never crosses the wider ones;
  // eased, so it starts and stops softly though each half ends or starts at the roll's fastest.
  const double slide = ease(kEaseInOut, widths.coming >= widths.gone ? out : in);
  // The end's offset from the start moves from the gone width to the coming width as slide goes
  // from 0 to 1.
  const double slot = widths.gone + (widths.coming - widths.gone) * slide;
  RollFrame frame;
  // The old middle rises one line height while fading; the new one starts a line below and rises
  // to rest as it appears.
  frame.gone = {widths.prefix, -height * out, 1 - out};
  frame.coming = {widths.prefix, height * (1 - in), in};
  frame.suffix = {widths.prefix + slot, 0, 1};
  return frame;
}

RollingText::RollingText(QFont font, Ink ink, QWidget* parent)
    : TextView(QString(), std::move(font), std::move(ink), Fit::tail, parent),
      m_roll(this, 1, [this](double progress) {
        m_progress = progress;
        update();
      }) {}

void RollingText::rollTo(const QString& text, bool animated, double seconds) {
  // Rolling to the same text does nothing, so a roll already under way goes on undisturbed.
  if (text == this->text()) return;
  m_from = this->text();
  setText(text);
  // An empty old text has nothing to roll out, so the text jumps straight to rest.
  if (!animated || m_from.isEmpty()) return m_roll.set(1);
  m_roll.set(0);
  m_roll.easeTo(1, seconds, kEaseInOut);
}

void RollingText::paintEvent(QPaintEvent* event) {
  // At rest, TextView draws the text with its own fit.
  if (!m_roll.running()) return TextView::paintEvent(event);
  const QString to = text();
  const TextChange change = textChange(m_from, to);
  const QString prefix = to.left(change.prefix);
  const QString gone = m_from.mid(change.prefix, m_from.size() - change.prefix - change.suffix);
  const QString coming = to.mid(change.prefix, to.size() - change.prefix - change.suffix);
  const QString suffix = to.right(change.suffix);
  const QFontMetricsF metrics(textFont());
  const RollFrame frame = rollFrame({metrics.horizontalAdvance(prefix), metrics.horizontalAdvance(gone),
                                     metrics.horizontalAdvance(coming), metrics.horizontalAdvance(suffix)},
                                    m_progress, height());

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setClipRect(rect());
  painter.setFont(textFont());
  painter.setPen(ink().resolve(*this));
  const auto draw = [&](const RollPart& at, const QString& part) {
    if (part.isEmpty() || at.opacity <= 0) return;
    painter.setOpacity(at.opacity);
    // Twice the widget's width keeps a part placed right of the start from being cut by its own
    // rect; the clip set above still holds it inside the widget.
    painter.drawText(QRectF(at.x, at.y, width() * 2, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                     part);
  };
  draw(frame.prefix, prefix);
  draw(frame.suffix, suffix);
  draw(frame.gone, gone);
  draw(frame.coming, coming);
}
