#pragma once
// A damped spring in closed form, described as the design describes it: a response (the period of
// the undamped oscillation, seconds) and a damping fraction (1 is critical, below 1 overshoots).
// It moves a value from `from` to `to` starting with a velocity, so a running animation can be
// re-aimed without a jump.

struct Spring {
  double response = 0.55;
  double dampingFraction = 0.825;
  double delay = 0;  // seconds before it starts moving
};

struct SpringState {
  double value = 0;
  double velocity = 0;
};

// The state `t` seconds after the start (the delay counts in t).
SpringState springAt(const Spring& spring, double from, double to, double velocity, double t);
// Whether a spring aimed at `to` has come to rest there, to within `tolerance` of the span.
bool springSettled(const SpringState& state, double to, double tolerance);

// The doll's opening and closing in the panel: response 1.1 s, damping 0.55, after 0.6 s.
inline constexpr Spring dollSpring{1.1, 0.55, 0.6};
