/*
 * Checks the motion helpers one by one. springAt gives a spring's value and velocity at a time
 * from a start, a target and a starting speed. ease maps time through the cubic curves.
 * ValueAnimator feeds each step to a callback, either at once or frame by frame. rollFrame places
 * the four parts of a rolling line at a fraction of the roll. The Animator fixture makes sure a
 * GUI application exists and turns animation off after each test, so the process-wide switch never
 * carries into the next test.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QRectF>
#include <cmath>
#include <vector>

#include "controls/animation.h"
#include "controls/easing.h"
#include "controls/rolling_text.h"
#include "controls/spring.h"
#include "support/gui/animation_clock.h"
#include "support/gui/gui_app.h"

namespace {

TEST(Spring, StartsAtRestAndSettlesOnTheTarget) {
  // The loop covers underdamped, critical and overdamped springs; 2.0 settles slowest, yet all
  // must be within 1e-6 of the target after 20 s.
  for (double damping : {0.3, 0.55, 1.0, 2.0}) {
    const Spring spring{0.5, damping, 0};
    const SpringState start = springAt(spring, 0, 1, 0, 0);
    EXPECT_NEAR(start.value, 0, 1e-12);
    EXPECT_NEAR(start.velocity, 0, 1e-12);
    EXPECT_NEAR(springAt(spring, 0, 1, 0, 20).value, 1, 1e-6) << damping;
  }
}

TEST(Spring, UnderdampedOvershootsCriticalDoesNot) {
  auto peak = [](const Spring& spring) {
    double most = 0;
    // The peak is sampled every 5 ms over 5 s, fine enough to catch the single overshoot of a 1.1
    // s response.
    for (double t = 0; t < 5; t += 0.005) most = std::max(most, springAt(spring, 0, 1, 0, t).value);
    return most;
  };
  // Damping 0.55 overshoots by e^(-pi zeta / sqrt(1 - zeta^2)), about 12.6 %.
  EXPECT_NEAR(peak({1.1, 0.55, 0}), 1 + std::exp(-M_PI * 0.55 / std::sqrt(1 - 0.55 * 0.55)), 1e-3);
  // Critical damping and overdamping must approach the target from below and never pass it.
  EXPECT_LE(peak({1.1, 1.0, 0}), 1.0);
  EXPECT_LE(peak({1.1, 1.5, 0}), 1.0);
}

TEST(Spring, VelocityIsTheSlopeOfTheValue) {
  for (double damping : {0.55, 1.0, 1.8}) {
    const Spring spring{0.8, damping, 0};
    for (double t : {0.05, 0.3, 0.9}) {
      const double h = 1e-6;
      // A central difference with h = 1e-6 has error of order h², well under the 1e-4 tolerance.
      const double slope = (springAt(spring, 2, -1, 3, t + h).value - springAt(spring, 2, -1, 3, t - h).value) / (2 * h);
      // The start 2, target -1 and starting velocity 3 make every term of the solution count, not
      // only the step response.
      EXPECT_NEAR(springAt(spring, 2, -1, 3, t).velocity, slope, 1e-4) << damping << " " << t;
    }
  }
  // Re-aimed mid-flight, it starts from where it was with the speed it had.
  EXPECT_DOUBLE_EQ(springAt({0.8, 0.55, 0}, 0.4, 0, 2.5, 0).velocity, 2.5);
}

TEST(Spring, DollSpringWaitsItsDelay) {
  EXPECT_DOUBLE_EQ(dollSpring.response, 1.1);
  EXPECT_DOUBLE_EQ(dollSpring.dampingFraction, 0.55);
  // At 0.59 s the doll has not moved, and by 0.7 s it has, so its wait ends between the two.
  EXPECT_DOUBLE_EQ(springAt(dollSpring, 0, 1, 0, 0.59).value, 0);
  EXPECT_GT(springAt(dollSpring, 0, 1, 0, 0.7).value, 0);
  // Its overshoot carries the doll past open, which the drawing allows.
  EXPECT_GT(springAt(dollSpring, 0, 1, 0, 0.6 + 0.65).value, 1.1);
}

TEST(Ease, CurvesRunFromZeroToOne) {
  for (const CubicBezier& curve : {kLinear, kEaseIn, kEaseOut, kEaseInOut}) {
    EXPECT_DOUBLE_EQ(ease(curve, 0), 0);
    EXPECT_DOUBLE_EQ(ease(curve, 1), 1);
    // Times outside 0..1 are clamped, so -3 reads 0 and 4 reads 1.
    EXPECT_DOUBLE_EQ(ease(curve, -3), 0);
    EXPECT_DOUBLE_EQ(ease(curve, 4), 1);
    double last = 0;
    // Sampling every hundredth of the way checks that no curve ever turns back.
    for (double x = 0.01; x < 1; x += 0.01) {
      EXPECT_GE(ease(curve, x), last);
      last = ease(curve, x);
    }
  }
  EXPECT_NEAR(ease(kLinear, 0.3), 0.3, 1e-6);
  // Ease-in-out is symmetric, so half the time gives half the progress.
  EXPECT_NEAR(ease(kEaseInOut, 0.5), 0.5, 1e-6);
  EXPECT_LT(ease(kEaseIn, 0.25), 0.25);
  EXPECT_GT(ease(kEaseOut, 0.25), 0.25);
  // CSS's ease-in-out at a quarter of the time, from the curve itself.
  EXPECT_NEAR(ease(kEaseInOut, 0.25), 0.129, 1e-3);
}

class Animator : public testing::Test {
 protected:
  void SetUp() override { ensureGuiApp(); }
  // Animation is switched off again here, since tests below switch it on globally.
  void TearDown() override { animation::setEnabled(false); }
};

TEST_F(Animator, SwitchedOffItJumpsToTheTarget) {
  animation::setEnabled(false);
  QObject context;
  std::vector<double> steps;
  ValueAnimator animator(&context, 0, [&steps](double v) { steps.push_back(v); });
  // With animation off, springTo calls back once with the target and leaves nothing running.
  animator.springTo(1, dollSpring);
  EXPECT_FALSE(animator.running());
  EXPECT_EQ(steps, std::vector<double>{1});
  animator.easeTo(0.25, 0.3);
  EXPECT_EQ(steps, (std::vector<double>{1, 0.25}));
}

TEST_F(Animator, SwitchedOnItStepsAndEndsExactlyOnTheTarget) {
  animation::setEnabled(true);
  QObject context;
  std::vector<double> steps;
  ValueAnimator animator(&context, 0, [&steps](double v) { steps.push_back(v); });
  // A 0.08 s critically damped spring settles well inside the 3 s wait.
  animator.springTo(1, {0.08, 1.0, 0});
  EXPECT_TRUE(animator.running());
  QElapsedTimer waited;
  waited.start();
  while (animator.running() && waited.elapsed() < 3000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
  EXPECT_FALSE(animator.running());
  ASSERT_GE(steps.size(), 2u);
  // The last step must equal the target exactly, not merely come near it.
  EXPECT_EQ(steps.back(), 1);
  EXPECT_EQ(animator.value(), 1);
}

// A run that a slow machine has already moved on, held back at its start, shows its start: a
// frame-by-frame look must not depend on how far the clock got before it.
TEST_F(Animator, HeldAtItsStartAfterItMovedOnItShowsTheStart) {
  animation::setEnabled(true);
  QObject context;
  double shown = 0;
  ValueAnimator animator(&context, 0, [&shown](double v) { shown = v; });
  animator.easeTo(1, 0.6);
  // The call reports that one animation on the context was held. At 300 ms of a 0.6 s run, the
  // value reads 0.5.
  ASSERT_EQ(holdAnimationsAt(context, 300), 1);
  EXPECT_NEAR(shown, 0.5, 1e-3);
  // Holding at 0 after 300 ms must give exactly 0, whatever the clock showed before.
  holdAnimationsAt(context, 0);
  EXPECT_EQ(shown, 0);
}

TEST_F(Animator, NothingRunsOnceItsContextIsGone) {
  animation::setEnabled(true);
  int steps = 0;
  auto* context = new QObject;
  ValueAnimator animator(context, 0, [&steps](double) { ++steps; });
  animator.easeTo(1, 0.5);
  // Deleting the context must stop the run at once; afterwards no queued event may reach the
  // callback.
  delete context;
  EXPECT_FALSE(animator.running());
  QCoreApplication::processEvents();
  EXPECT_EQ(steps, 0);
}

// Frame by frame through a roll, the parts that show never share a point of the line: the old
// figures, the new ones and the text around them each keep to their own room.
TEST(RollingTextFrames, NoTwoPartsOfTheLineEverOverlap) {
  // The line's height; parts rolling out vertically are clipped to this band.
  constexpr double kHeight = 16;
  struct Case {
    const char* what;
    RollWidths widths;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"At least 150 MB can be freed to 312 MB can be freed", {0, 72, 21, 95}},
           {"312 MB can be freed to At least 312 MB can be freed", {0, 0, 46, 116}},
           {"At least 1.2 GB to 1.5 GB, the end narrower", {0, 66, 20, 95}},
           {"980 MB to 1.2 GB", {0, 21, 27, 95}},
           {"650 MB to 450 MB", {0, 7, 7, 95}},
           {"At least 1.2 GB to At least 1.5 GB", {49, 7, 7, 95}},
           {"a changed middle after a start", {49, 30, 12, 40}},
       }) {
    // 201 samples from t = 0 to t = 1 inclusive.
    for (int step = 0; step <= 200; ++step) {
      const double t = step / 200.0;
      const RollFrame frame = rollFrame(c.widths, t, kHeight);
      // The band is far wider than any case, so only vertical clipping matters.
      const QRectF line(-1000, 0, 3000, kHeight);
      std::vector<QRectF> shown;
      const auto add = [&](const RollPart& part, double width) {
        const QRectF box = QRectF(part.x, part.y, width, kHeight).intersected(line);
        // A part counts only while it is visible, has width and still lies partly inside the line.
        if (part.opacity > 0 && width > 0 && !box.isEmpty()) shown.push_back(box);
      };
      add(frame.prefix, c.widths.prefix);
      add(frame.gone, c.widths.gone);
      add(frame.coming, c.widths.coming);
      add(frame.suffix, c.widths.suffix);
      for (std::size_t i = 0; i < shown.size(); ++i)
        for (std::size_t j = i + 1; j < shown.size(); ++j)
          EXPECT_FALSE(shown[i].intersects(shown[j])) << c.what << " at " << t << ": part " << i << " and " << j;
    }
  }
}

// It starts as the old line and ends as the new one, and the end of the line never turns back.
TEST(RollingTextFrames, StartsAsTheOldLineEndsAsTheNewAndTheEndMovesOneWay) {
  // The two cases cover coming figures wider than the gone ones (21 → 72) and narrower (72 → 21).
  for (const RollWidths widths : {RollWidths{10, 72, 21, 95}, RollWidths{10, 21, 72, 95}}) {
    const RollFrame first = rollFrame(widths, 0, 16), last = rollFrame(widths, 1, 16);
    // RollPart reads as {x, y, opacity}. At t = 0 the gone figures sit right after the 10-wide
    // prefix, level and fully opaque.
    EXPECT_EQ(first.gone, (RollPart{10, 0, 1}));
    EXPECT_EQ(first.coming.opacity, 0);
    EXPECT_EQ(first.suffix, (RollPart{10 + widths.gone, 0, 1}));
    EXPECT_EQ(last.gone.opacity, 0);
    EXPECT_EQ(last.coming, (RollPart{10, 0, 1}));
    EXPECT_EQ(last.suffix, (RollPart{10 + widths.coming, 0, 1}));
    // When the coming text is wider, the suffix may only move right; when it is narrower, only
    // left.
    const double direction = widths.coming > widths.gone ? 1 : -1;
    double at = first.suffix.x;
    for (int step = 1; step <= 100; ++step) {
      const double x = rollFrame(widths, step / 100.0, 16).suffix.x;
      // The product with the direction is negative only if the suffix stepped back.
      EXPECT_GE((x - at) * direction, 0) << step;
      at = x;
    }
  }
}

}  // namespace
