#pragma once
// The one switch for all animation. Off, every animated value jumps to its end at once: tests and
// pictures see the settled look without waiting.
#include <QEasingCurve>
#include <QPointer>
#include <functional>

#include "controls/easing.h"
#include "controls/spring.h"

namespace animation {

bool enabled();
void setEnabled(bool on);

// The same curve for Qt's own animations.
QEasingCurve qtCurve(const CubicBezier& curve);

}  // namespace animation

// Moves one value towards a target with a spring or an ease curve on the GUI thread, handing
// every step to a callback (which usually stores the value and calls update()). Aiming it again
// while it runs carries the current velocity over, so the motion never jumps. It runs on Qt's
// animation clock, as a child animation of its context, so a test can hold it at any moment.
class ValueAnimator {
 public:
  // The run belongs to `context`: once that object is gone nothing runs.
  ValueAnimator(QObject* context, double value, std::function<void(double)> onStep);
  ~ValueAnimator();
  ValueAnimator(const ValueAnimator&) = delete;
  ValueAnimator& operator=(const ValueAnimator&) = delete;

  double value() const { return m_state.value; }
  double target() const { return m_motion.to; }
  bool running() const;

  void springTo(double target, const Spring& spring);
  void easeTo(double target, double seconds, const CubicBezier& curve = kEaseInOut);
  // Jumps without animation.
  void set(double value);

 private:
  struct Motion {
    bool spring = true;
    Spring springShape;
    CubicBezier curve;
    double seconds = 0;
    double from = 0, to = 0, velocity = 0;
  };

  class Run;

  void start(const Motion& motion);
  void step(double t);
  SpringState stateAt(double t) const;
  bool finishedAt(double t, const SpringState& state) const;

  QPointer<Run> m_run;
  std::function<void(double)> m_onStep;
  Motion m_motion;
  SpringState m_state;
};
