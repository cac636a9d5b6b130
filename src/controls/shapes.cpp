#include "controls/shapes.h"

#include <algorithm>

namespace {

// A continuous corner reaches this many radii along each edge; three cubic segments per corner
// keep the curvature rising smoothly from the straight edge to the corner's middle.
constexpr double kReach = 1.52866483;
constexpr double kC1 = 1.08849323;
constexpr double kC2 = 0.86840689;
constexpr double kJoinA = 0.63149399;
constexpr double kJoinB = 0.07491100;
constexpr double kMid1 = 0.37282392;
constexpr double kMid2 = 0.16905899;

// One corner, expressed for the top-right corner at `corner` with edge directions `along` (the
// way in, towards the corner) and `down` (the way out); the others are rotations of it.
void addCorner(QPainterPath& path, QPointF corner, QPointF along, QPointF down, double r) {
  auto at = [&](double back, double out) { return corner - along * (back * r) + down * (out * r); };
  path.lineTo(at(kReach, 0));
  path.cubicTo(at(kC1, 0), at(kC2, 0), at(kJoinA, kJoinB));
  path.cubicTo(at(kMid1, kMid2), at(kMid2, kMid1), at(kJoinB, kJoinA));
  path.cubicTo(at(0, kC2), at(0, kC1), at(0, kReach));
}

}  // namespace

QPainterPath continuousRoundedRect(const QRectF& rect, double radius) {
  QPainterPath path;
  const double shorter = std::min(rect.width(), rect.height());
  if (radius <= 0 || shorter <= 0) {
    path.addRect(rect);
    return path;
  }
  // Too little room for the long corner: a plain rounded corner of the largest fitting radius.
  if (radius * kReach > shorter / 2) {
    const double r = std::min(radius, shorter / 2);
    path.addRoundedRect(rect, r, r);
    return path;
  }
  const QPointF right(1, 0), down(0, 1);
  path.moveTo(rect.left() + kReach * radius, rect.top());
  addCorner(path, rect.topRight(), right, down, radius);
  addCorner(path, rect.bottomRight(), down, -right, radius);
  addCorner(path, rect.bottomLeft(), -right, -down, radius);
  addCorner(path, rect.topLeft(), -down, right, radius);
  path.closeSubpath();
  return path;
}

QPainterPath capsule(const QRectF& rect) {
  return continuousRoundedRect(rect, std::min(rect.width(), rect.height()) / 2);
}

QRectF insetForStroke(const QRectF& rect, double strokeWidth) {
  const double h = strokeWidth / 2;
  return rect.adjusted(h, h, -h, -h);
}
