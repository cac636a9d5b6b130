/*
 * Drives a single WelcomeView, shown as an active window, through its pages by keys, clicks and
 * go(). The view never ends the tour itself: its finish callback only records a bool into
 * `finished`. Other tests check the live parts against the WidgetWorld's scans and store, the
 * slide stage's animation direction, and keyboard focus order and focus rings on every page.
 */
#include "tour/welcome_view.h"

#include <QTest>
#include <gtest/gtest.h>

#include "controls/text_view.h"
#include "controls/toggle_switch.h"
#include "support/gui/focus_rings.h"
#include "support/gui/tab_walk.h"
#include "support/gui/widget_world.h"
#include "tour/slide_stage.h"
#include "tour/tour_button.h"

namespace {

// show() waits until the window is active, because the Return, Enter and Left keys only reach the
// view's shortcuts in an active window.
class TourPages : public testing::Test {
 protected:
  // Shown for real, so that the window is active and its keys reach the shortcuts.
  std::unique_ptr<WelcomeView> show(int page) {
    auto view = std::make_unique<WelcomeView>(*tour.bridge, [this](bool opening) { finished.push_back(opening); }, page);
    view->show();
    view->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(view.get()));
    return view;
  }

  WidgetWorld tour;
  std::vector<bool> finished;
};

// Left on the first page does nothing, and Return moves to page 1, where Back appears.
TEST_F(TourPages, FirstPageHasNoBackAndReturnMovesOn) {
  auto view = show(0);
  EXPECT_FALSE(view->back()->isVisible());
  EXPECT_EQ(view->next()->text(), "Continue");
  QTest::keyClick(view.get(), Qt::Key_Left);
  EXPECT_EQ(view->page(), 0);
  QTest::keyClick(view.get(), Qt::Key_Return);
  EXPECT_EQ(view->page(), 1);
  EXPECT_TRUE(view->back()->isVisible());
  view->back()->click();
  EXPECT_EQ(view->page(), 0);
  EXPECT_TRUE(finished.empty());
}

// Return, Enter and a click on the button each report a finish with true, yet the page stays 4.
// Left still goes back, and the button's text returns to "Continue".
TEST_F(TourPages, LastPageOpensTavlinOnReturnAndGoesBackOnLeft) {
  auto view = show(4);
  EXPECT_TRUE(view->back()->isVisible());
  EXPECT_EQ(view->next()->text(), "Open tavlin");
  QTest::keyClick(view.get(), Qt::Key_Return);
  QTest::keyClick(view.get(), Qt::Key_Enter);
  view->next()->click();
  EXPECT_EQ(finished, (std::vector<bool>{true, true, true}));
  EXPECT_EQ(view->page(), 4);  // the view never leaves the page or ends anything itself
  QTest::keyClick(view.get(), Qt::Key_Left);
  EXPECT_EQ(view->page(), 3);
  EXPECT_EQ(view->next()->text(), "Continue");
}

// Going forward, the new slide starts 40 to the right, and going back it starts 40 to the left.
// Once the leaving slide is gone, the new one rests at x 0, and forward() tells which way the
// pages moved.
TEST_F(TourPages, NewSlideComesFromTheWayThePagesMove) {
  animation::setEnabled(true);
  auto view = show(1);
  for (const auto& [target, from] : {std::pair{2, 40}, std::pair{1, -40}}) {
    view->go(target);
    ASSERT_NE(view->stage()->leaving(), nullptr);
    EXPECT_EQ(view->stage()->current()->x(), from);
    EXPECT_TRUE(QTest::qWaitFor([&view] { return view->stage()->leaving() == nullptr; }, 3000));
    EXPECT_EQ(view->stage()->current()->x(), 0);
    EXPECT_EQ(view->forward(), target == 2);
  }
  animation::setEnabled(false);
}

// The line says it is still looking until the first scan settles. After that, a change in the
// leftovers shows up right away.
TEST_F(TourPages, LiveLineFollowsTheScans) {
  auto view = show(1);
  EXPECT_EQ(view->liveParts().rightNow->text(), QStringLiteral("Looking at this computer\u2026"));
  tour.settle();
  EXPECT_EQ(view->liveParts().rightNow->text(), "On this computer right now: nothing left running.");
  tour.leftovers(1, 5ull << 20);
  EXPECT_EQ(view->liveParts().rightNow->text(), "On this computer right now: 1 leftover process holding 5 MB.");
}

// The idle limit is set before the view is made, so the label uses 90 minutes. Clicking the switch
// turns on ending idle sessions and, once settled, runs exactly one more scan. A store change made
// elsewhere reaches the switch after settling.
TEST_F(TourPages, IdleSwitchNamesTheLimitAndTurningItOnScansAtOnce) {
  tour.settle();
  tour.store().setIdleLimitMinutes(90);
  auto view = show(2);
  ToggleSwitch* idle = view->liveParts().idle;
  ASSERT_NE(idle, nullptr);
  EXPECT_EQ(idle->text(), "End sessions idle for more than 1 h 30 min automatically");
  EXPECT_FALSE(idle->isChecked());
  const int scans = tour.world.scans;
  idle->click();
  EXPECT_TRUE(tour.store().endsIdleSessions());
  tour.settle();
  EXPECT_EQ(tour.world.scans, scans + 1);
  // A change made elsewhere shows here too.
  tour.store().setEndsIdleSessions(false);
  tour.settle();
  EXPECT_FALSE(idle->isChecked());
}

// A login failure leaves the switch off and shows its message. Once the failure is cleared, the
// next click turns the switch on and hides the message.
TEST_F(TourPages, LastPageNamesTheIntervalAndShowsALoginFailure) {
  tour.store().setInterval(300);
  auto view = show(4);
  EXPECT_TRUE(view->liveParts().text->text().startsWith("tavlin looks again every 300 seconds"));
  ToggleSwitch* login = view->liveParts().login;
  tour.world.loginFailure = "No autostart folder";
  login->click();
  EXPECT_FALSE(login->isChecked());
  EXPECT_TRUE(view->liveParts().loginError->isVisible());
  EXPECT_EQ(view->liveParts().loginError->text(), "No autostart folder");
  tour.world.loginFailure.reset();
  login->click();
  EXPECT_TRUE(login->isChecked());
  EXPECT_FALSE(view->liveParts().loginError->isVisible());
}

// Tab walks a page's switch, then Back and Continue; Backtab meets exactly the same, reversed.
TEST_F(TourPages, BacktabWalksEveryPageExactlyAsTabWalksItReversed) {
  // Focus is cleared first so that the walk starts from no control.
  for (int page = 0; page < kTourPages; ++page) {
    auto view = show(page);
    if (QWidget* first = QApplication::focusWidget()) first->clearFocus();
    const TabWalk walk = walkRoundAndBack([&view](bool next) {
      QWidget* on = QApplication::focusWidget();
      QTest::keyClick(on ? on : view.get(), next ? Qt::Key_Tab : Qt::Key_Backtab);
    });
    // The expected stops are the page's switch on pages 2 and 4, Back from page 1 on, and the next
    // button, which is always the last stop. Page 0 has 1 stop, page 2 has 3 and page 3 has 2.
    const std::size_t stops = (page == 2 || page == 4 ? 1u : 0u) + (page >= 1 ? 1u : 0u) + 1u;
    EXPECT_EQ(walk.forward.size(), stops) << page;
    EXPECT_EQ(walk.forward.back(), view->next()) << page;
    EXPECT_EQ(walk.back, reversed(walk.forward)) << page;
  }
}

// The switches on their pages and the buttons below: each ring shows whole on all four sides.
// Pictures of them go to $TAVLIN_PICTURES when that is set.
TEST_F(TourPages, EveryFocusRingIsWholeOnAllFourSides) {
  // Tab is pressed at most 10 times. The walk stops when focus is lost or comes back round to the
  // first control met.
  for (int page = 0; page < kTourPages; ++page) {
    auto view = show(page);
    if (QWidget* first = QApplication::focusWidget()) first->clearFocus();
    std::vector<QWidget*> met;
    for (int i = 0; i < 10; ++i) {
      QWidget* on = QApplication::focusWidget();
      QTest::keyClick(on ? on : view.get(), Qt::Key_Tab);
      QWidget* control = QApplication::focusWidget();
      if (!control || (!met.empty() && control == met.front())) break;
      met.push_back(control);
      const std::vector<std::string> cut = ringSidesCut(*view, *control);
      EXPECT_TRUE(cut.empty()) << page << " stop " << i << " cut at " << (cut.empty() ? "" : cut.front());
      writePicture(*view, QStringLiteral("tour-focus-ring-%1-%2").arg(page).arg(i));
    }
    EXPECT_FALSE(met.empty()) << page;
  }
}

}  // namespace
