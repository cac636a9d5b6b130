/*
 * Evaluates a damped spring in closed form with no stored state, so any time can be asked for in
 * any order. springAt waits out the delay, measures the displacement from the target, and picks
 * the underdamped, critical or overdamped solution by damping fraction; springSettled then checks
 * a state against the target.
 */
#include "controls/spring.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

// The displacement x(t) = to + e^(-zeta w t) * (...) for mass 1, stiffness w^2 and damping
// 2 zeta w, with x(0) = from - to and x'(0) = velocity.
SpringState displacement(double w, double zeta, double x0, double v0, double t) {
  const double decay = std::exp(-zeta * w * t);
  // Below 1 the spring oscillates at the damped frequency wd and overshoots the target.
  if (zeta < 1) {
    const double wd = w * std::sqrt(1 - zeta * zeta);
    const double a = x0, b = (v0 + zeta * w * x0) / wd;
    const double c = std::cos(wd * t), s = std::sin(wd * t);
    return {decay * (a * c + b * s), decay * ((b * wd - zeta * w * a) * c - (a * wd + zeta * w * b) * s)};
  }
  // A fraction within 1e-6 of 1 counts as critical, because the overdamped branch divides by r2 -
  // r1, which tends to zero there.
  if (std::abs(zeta - 1) < 1e-6) {
    const double b = v0 + w * x0;
    return {decay * (x0 + b * t), decay * (b - w * (x0 + b * t))};
  }
  const double root = w * std::sqrt(zeta * zeta - 1);
  const double r1 = -zeta * w + root, r2 = -zeta * w - root;
  const double c2 = (v0 - r1 * x0) / (r2 - r1), c1 = x0 - c2;
  return {c1 * std::exp(r1 * t) + c2 * std::exp(r2 * t), c1 * r1 * std::exp(r1 * t) + c2 * r2 * std::exp(r2 * t)};
}

double angularFrequency(const Spring& spring) {
  // The response is the undamped period, so w = 2π / response; 1.1 s gives about 5.71 rad/s. The
  // floor keeps a zero response from dividing by zero.
  return 2 * std::numbers::pi / std::max(spring.response, 1e-6);
}

}  // namespace

SpringState springAt(const Spring& spring, double from, double to, double velocity, double t) {
  // During the delay the value holds at `from` with zero velocity, whatever starting velocity was
  // passed.
  if (t < spring.delay) return {from, 0.0};
  // A negative fraction is treated as 0, which gives undamped oscillation.
  const double zeta = std::max(spring.dampingFraction, 0.0);
  const SpringState d = displacement(angularFrequency(spring), zeta, from - to, velocity, t - spring.delay);
  return {to + d.value, d.velocity};
}

bool springSettled(const SpringState& state, double to, double tolerance) {
  // Velocity is allowed ten times the value's tolerance.
  return std::abs(state.value - to) <= tolerance && std::abs(state.velocity) <= tolerance * 10;
}
