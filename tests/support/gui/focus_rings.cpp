/*
 * Finds focus rings among a window's widgets and checks which sides of a shown ring reach the
 * picture. ringSidesCut renders the window at kScale twice, with the ring and with it hidden, and
 * probes the middle of each side of the ring's line. A side counts as cut when no pixel around
 * that point changes visibly.
 */
#include "support/gui/focus_rings.h"

#include <QImage>
#include <algorithm>
#include <cstdlib>

#include "controls/widget_picture.h"

namespace {

constexpr double kScale = 2;
constexpr double kRingPen = 2;  // the ring's widget reaches this far past the ring's line
constexpr int kVisible = 40;    // a change of the summed channels one can see

// The most the two pictures differ within a pixel of `at`, in points.
int changeAround(const QImage& a, const QImage& b, QPointF at) {
  // Points map to pixels at kScale, so a point at (60, 12) probes the pixels around (120, 24). The
  // change is the sum of the three channel differences, so black against white gives 765; alpha is
  // ignored.
  const QPoint centre = (at * kScale).toPoint();
  int most = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) {
      const QPoint p = centre + QPoint(dx, dy);
      if (!a.rect().contains(p)) continue;
      const QRgb x = a.pixel(p), y = b.pixel(p);
      most = std::max(most, std::abs(qRed(x) - qRed(y)) + std::abs(qGreen(x) - qGreen(y)) + std::abs(qBlue(x) - qBlue(y)));
    }
  return most;
}

}  // namespace

FocusRing* focusRingOf(const QWidget& control) {
  for (QWidget* widget : control.window()->findChildren<QWidget*>())
    if (auto* ring = dynamic_cast<FocusRing*>(widget); ring && ring->control() == &control) return ring;
  return nullptr;
}

bool ringShows(const QWidget& control) {
  const FocusRing* ring = focusRingOf(control);
  return ring && ring->isVisible();
}

std::vector<std::string> ringSidesCut(QWidget& window, const QWidget& control) {
  FocusRing* ring = focusRingOf(control);
  // A missing or hidden ring counts as cut on all four sides.
  if (!ring || !ring->isVisible()) return {"top", "bottom", "left", "right"};
  const QImage with = renderWidget(window, kScale);
  ring->hide();
  const QImage without = renderWidget(window, kScale);
  // The ring shows again, so the window is left as it was found.
  ring->show();
  // The ring's rect in window coordinates, shrunk by kRingPen on every side onto its line. A ring
  // at (10, 10) sized 100 by 30 gives a line from (12, 12) to (108, 38), probed at (60, 12) on
  // top.
  const QRectF line = QRectF(QRectF(ring->rect()).translated(ring->mapTo(&window, QPoint(0, 0))))
                          .adjusted(kRingPen, kRingPen, -kRingPen, -kRingPen);
  const QPointF middle = line.center();
  std::vector<std::string> cut;
  for (const auto& [side, at] : {std::pair{"top", QPointF(middle.x(), line.top())},
                                 std::pair{"bottom", QPointF(middle.x(), line.bottom())},
                                 std::pair{"left", QPointF(line.left(), middle.y())},
                                 std::pair{"right", QPointF(line.right(), middle.y())}})
    if (changeAround(with, without, at) < kVisible) cut.emplace_back(side);
  return cut;
}
