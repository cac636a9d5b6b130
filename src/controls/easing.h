#pragma once
// Ease curves as cubic Béziers from (0, 0) to (1, 1), as CSS writes them.

struct CubicBezier {
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
};

inline constexpr CubicBezier kLinear{0, 0, 1, 1};
inline constexpr CubicBezier kEaseIn{0.42, 0, 1, 1};
inline constexpr CubicBezier kEaseOut{0, 0, 0.58, 1};
inline constexpr CubicBezier kEaseInOut{0.42, 0, 0.58, 1};

// The eased progress at `progress` (0 to 1, clamped) of the time.
double ease(const CubicBezier& curve, double progress);
