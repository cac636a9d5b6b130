#include "controls/easing.h"

#include <algorithm>
#include <cmath>

namespace {

// One coordinate of the curve at parameter u, with end points 0 and 1.
double coordinate(double p1, double p2, double u) {
  const double v = 1 - u;
  return 3 * v * v * u * p1 + 3 * v * u * u * p2 + u * u * u;
}

double slope(double p1, double p2, double u) {
  const double v = 1 - u;
  return 3 * v * v * p1 + 6 * v * u * (p2 - p1) + 3 * u * u * (1 - p2);
}

// The parameter whose x is `x`: Newton's method, falling back to bisection where it stalls.
double parameterFor(const CubicBezier& c, double x) {
  double u = x;
  for (int i = 0; i < 8; ++i) {
    const double error = coordinate(c.x1, c.x2, u) - x;
    if (std::abs(error) < 1e-7) return u;
    const double d = slope(c.x1, c.x2, u);
    if (std::abs(d) < 1e-6) break;
    u = std::clamp(u - error / d, 0.0, 1.0);
  }
  double low = 0, high = 1;
  u = x;
  for (int i = 0; i < 60 && high - low > 1e-9; ++i) {
    (coordinate(c.x1, c.x2, u) < x ? low : high) = u;
    u = (low + high) / 2;
  }
  return u;
}

}  // namespace

double ease(const CubicBezier& curve, double progress) {
  const double x = std::clamp(progress, 0.0, 1.0);
  if (x <= 0 || x >= 1) return x;
  return coordinate(curve.y1, curve.y2, parameterFor(curve, x));
}
