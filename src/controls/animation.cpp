/*
 * Moves a value toward a target by spring or eased curve, stepped by a Qt animation with no end of
 * its own. Each start takes the current value and velocity as its origin; set jumps to a value and
 * stops the run. A global switch turns starts and steps into set.
 */
#include "controls/animation.h"

#include <QAbstractAnimation>
#include <atomic>
#include <cmath>

namespace {

std::atomic<bool> g_enabled{true};

constexpr double kRestTolerance = 1e-3;

}  // namespace

namespace animation {

bool enabled() {
  return g_enabled.load(std::memory_order_relaxed);
}

void setEnabled(bool on) {
  g_enabled.store(on, std::memory_order_relaxed);
}

QEasingCurve qtCurve(const CubicBezier& curve) {
  QEasingCurve eased(QEasingCurve::BezierSpline);
  // Ending at (1,1) makes the curve reach full progress at the end of its time.
  eased.addCubicBezierSegment(QPointF(curve.x1, curve.y1), QPointF(curve.x2, curve.y2), QPointF(1, 1));
  return eased;
}

}  // namespace animation

// Runs until the animator stops it: a spring has no set length.
class ValueAnimator::Run : public QAbstractAnimation {
 public:
  Run(ValueAnimator& animator, QObject* context) : QAbstractAnimation(context), m_animator(animator) {}
  int duration() const override { return -1; }
  void restart() {
    // Stopping first makes start run again from time zero, so step's t counts from this motion.
    stop();
    m_moved = false;
    start();
  }

 protected:
  // The start itself shows nothing new: the value is where it was. A run set back to its start
  // after it had moved on does.
  void updateCurrentTime(int ms) override {
    if (ms > 0 || m_moved) m_animator.step(ms / 1000.0);
    m_moved = ms > 0;
  }

 private:
  ValueAnimator& m_animator;
  bool m_moved = false;
};

ValueAnimator::ValueAnimator(QObject* context, double value, std::function<void(double)> onStep)
    : m_run(new Run(*this, context)), m_onStep(std::move(onStep)) {
  m_state.value = value;
  m_motion.to = value;
}

ValueAnimator::~ValueAnimator() {
  // Deleting the run stops it from stepping an animator that no longer exists.
  delete m_run.data();
}

bool ValueAnimator::running() const {
  return m_run && m_run->state() != QAbstractAnimation::Stopped;
}

void ValueAnimator::springTo(double target, const Spring& spring) {
  Motion motion;
  motion.springShape = spring;
  motion.to = target;
  start(motion);
}

void ValueAnimator::easeTo(double target, double seconds, const CubicBezier& curve) {
  Motion motion;
  motion.spring = false;
  motion.curve = curve;
  motion.seconds = seconds;
  motion.to = target;
  start(motion);
}

void ValueAnimator::set(double value) {
  if (m_run) m_run->stop();
  m_motion.to = value;
  m_state = {value, 0};
  m_onStep(value);
}

void ValueAnimator::start(const Motion& motion) {
  // With animations off, or no run left, the value jumps to the target.
  if (!animation::enabled() || !m_run) return set(motion.to);
  m_motion = motion;
  // Taking the current velocity keeps a retargeted spring moving smoothly.
  m_motion.from = m_state.value;
  m_motion.velocity = m_state.velocity;
  m_run->restart();
}

void ValueAnimator::step(double t) {
  if (!animation::enabled()) return set(m_motion.to);
  m_state = stateAt(t);
  // Finishing goes through set, which stops the run and lands exactly on the target.
  if (finishedAt(t, m_state)) return set(m_motion.to);
  m_onStep(m_state.value);
}

SpringState ValueAnimator::stateAt(double t) const {
  if (m_motion.spring) return springAt(m_motion.springShape, m_motion.from, m_motion.to, m_motion.velocity, t);
  if (m_motion.seconds <= 0) return {m_motion.to, 0};
  const double eased = ease(m_motion.curve, t / m_motion.seconds);
  return {m_motion.from + (m_motion.to - m_motion.from) * eased, 0};
}

bool ValueAnimator::finishedAt(double t, const SpringState& state) const {
  if (!m_motion.spring) return t >= m_motion.seconds;
  // Tolerance scales with distance, floored at 0.01: a move from 0 to 200 settles within 0.2 of
  // the target.
  const double span = std::max(std::abs(m_motion.to - m_motion.from), 0.01);
  // During the delay a spring is never finished.
  return t > m_motion.springShape.delay && springSettled(state, m_motion.to, kRestTolerance * span);
}
