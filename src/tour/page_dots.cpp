/*
 * Lays out and paints the tour's page dots. pageDots turns a page change and its progress into one
 * rectangle and colour per dot. PageDots keeps the page it came from, the page it is going to and
 * the animator's progress, and repaints through pageDots each time the progress moves.
 */
#include "tour/page_dots.h"

#include <QPainter>

#include "controls/shapes.h"
#include "controls/theme.h"
#include "tour/palette.h"

namespace {

constexpr double kSmall = 6;
constexpr double kLong = 18;
constexpr double kSpacing = 6;
constexpr double kFaint = 0.22;
constexpr double kSeconds = 0.25;

}  // namespace

std::array<DotShape, kTourPages> pageDots(int from, int to, double progress) {
  std::array<DotShape, kTourPages> dots;
  const QColor faint = withOpacity(Qt::white, kFaint);
  double x = 0;
  for (int i = 0; i < kTourPages; ++i) {
    const double was = i == from ? 1 : 0;
    const double is = i == to ? 1 : 0;
    // A dot's share of long and yellow: it shrinks from 1 if it is `from` and grows to 1 if it is
    // `to`, and stays 1 when it is both. For example, going from 1 to 3 at progress 0.5, dots 1
    // and 3 get t = 0.5 and are 12 wide, and the others are 6.
    const double t = was + (is - was) * progress;
    const double width = kSmall + (kLong - kSmall) * t;
    dots[static_cast<std::size_t>(i)] = {QRectF(x, 0, width, kSmall), mixed(faint, Palette::yellow(), t)};
    // Each dot starts where the previous one ends. Because the `from` and `to` shares always add
    // up to 1, the row keeps the width that sizeHint gives throughout a change.
    x += width + kSpacing;
  }
  return dots;
}

PageDots::PageDots(int page, QWidget* parent)
    : QWidget(parent), m_from(page), m_to(page), m_animator(this, 1, [this](double progress) {
        m_progress = progress;
        update();
      }) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void PageDots::setPage(int page) {
  // Asking for the page already being shown, or headed to, does not restart the change.
  if (page == m_to) return;
  // Mid-change, the dots start over from the page they were heading to.
  m_from = m_to;
  m_to = page;
  // The animator is reset to 0 before easing so that every change runs the full 0.25 s from its
  // start.
  m_animator.set(0);
  m_animator.easeTo(1, kSeconds, kEaseOut);
}

QSize PageDots::sizeHint() const {
  return {static_cast<int>(kLong + (kTourPages - 1) * (kSmall + kSpacing)), static_cast<int>(kSmall)};
}

void PageDots::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Centres the row of dots vertically when the widget is taller than a dot.
  const double top = (height() - kSmall) / 2;
  for (const DotShape& dot : pageDots(m_from, m_to, m_progress))
    painter.fillPath(capsule(dot.rect.translated(0, top)), dot.fill);
}
