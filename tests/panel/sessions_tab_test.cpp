// The Sessions tab over a store in a fixed state: the idle limit's chips and stepper, the switch,
// the two-click "Kill idle", and ending one session from its card.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <memory>

#include "controls/pill_button.h"
#include "controls/spinner.h"
#include "controls/stepper.h"
#include "controls/text_view.h"
#include "controls/toggle_switch.h"
#include "panel/chip.h"
#include "panel/running_session_card.h"
#include "panel/session_card.h"
#include "panel/sessions_view.h"
#include "panel/tab_pages.h"
#include "panel_world.h"

namespace {

// Each test opens the tab over the same harness state, which is set before world.start() so that
// the first scan already sees it.
class SessionsTab : public testing::Test {
 protected:
  // Two sessions idle for 3 h (over the default limit of 2 h), one working, and a live group.
  void SetUp() override {
    // The sessions are placed against the harness clock, so "idle 3 h" is measured from the same
    // now that the view uses.
    const TimeStamp now = world.harness.time.now();
    world.harness.running = {makeSession(101, "a", 3 * 3600, now), makeSession(102, "b", 3 * 3600, now),
                             makeSession(103, "c", std::nullopt, now)};
    // A single process in a group of its own, which gives the tab one live group card besides the
    // running sessions.
    world.harness.procs = {makeProc(201, "d", true, 600)};
    world.start();
  }
  SessionsView& open() {
    // Resetting the pointer deletes any page opened earlier; the page is laid out before tests
    // check what is visible.
    page.reset(makeSessionsTab(world.bridge(), nullptr));
    layOutPage(*page);
    return static_cast<SessionsView&>(*page);
  }
  // Clicking 3 px from the bottom edge hits the stepper's lower half and steps down; clickUpper
  // hits the upper half and steps up.
  void clickLower(Stepper& stepper) { click(stepper, QPoint(stepper.width() / 2, stepper.height() - 3)); }
  void clickUpper(Stepper& stepper) { click(stepper, QPoint(stepper.width() / 2, 3)); }

  PanelWorld world;
  std::unique_ptr<QWidget> page;
};

// The chips' selected flags in the view's order; the last chip is Custom, the one that shows the
// custom row.
std::vector<bool> selection(const SessionsView& view) {
  std::vector<bool> selected;
  for (Chip* chip : view.chips()) selected.push_back(chip->selected());
  return selected;
}

TEST_F(SessionsTab, AStoredLimitThatIsNoPresetShowsCustomWithoutAClick) {
  // 90 minutes is no preset, so the tab must open on Custom by itself, and Notifications counts
  // any write made while it shows.
  world.store().setIdleLimitMinutes(90);
  Notifications writes(world.store());
  SessionsView& view = open();
  EXPECT_EQ(writes.count, 0);  // showing the controls writes no setting
  EXPECT_TRUE(view.customRow()->isVisible());
  EXPECT_EQ(selection(view), (std::vector<bool>{false, false, false, false, false, true}));
  EXPECT_EQ(view.customValue()->text().toStdString(), "1 h 30 min");
  EXPECT_EQ(view.chips()[1]->text().toStdString(), "1h");
}

TEST_F(SessionsTab, ChipsPickPresetsAndCustomKeepsItsRowWhileStepping) {
  SessionsView& view = open();
  EXPECT_FALSE(view.customRow()->isVisible());
  // The default limit of 120 minutes selects the third chip.
  EXPECT_EQ(selection(view), (std::vector<bool>{false, false, true, false, false, false}));
  click(*view.chips()[1]);
  // settle lets the write reach the store and the defaults before they are read.
  world.settle();
  EXPECT_EQ(world.store().idleLimitMinutes(), 60);
  EXPECT_EQ(world.harness.defaults.integer("idleLimitMinutes"), 60);

  click(*view.chips().back());
  EXPECT_TRUE(view.customizing());
  EXPECT_TRUE(view.customRow()->isVisible());
  EXPECT_EQ(world.store().idleLimitMinutes(), 60);  // "Custom" changes nothing by itself
  // Two steps down from 60 give 30; a third stays at 30, the floor; one step up gives 45.
  clickLower(*view.stepper());
  clickLower(*view.stepper());
  world.settle();
  EXPECT_EQ(world.store().idleLimitMinutes(), 30);
  EXPECT_TRUE(view.customRow()->isVisible());  // on a preset value, still custom
  EXPECT_EQ(selection(view), (std::vector<bool>{false, false, false, false, false, true}));
  clickLower(*view.stepper());
  world.settle();
  EXPECT_EQ(world.store().idleLimitMinutes(), 30);
  clickUpper(*view.stepper());
  world.settle();
  EXPECT_EQ(world.store().idleLimitMinutes(), 45);

  // Picking a preset leaves Custom and stores 480.
  click(*view.chips()[4]);
  world.settle();
  EXPECT_EQ(world.store().idleLimitMinutes(), 480);
  EXPECT_FALSE(view.customRow()->isVisible());
}

TEST_F(SessionsTab, TheStepperStopsAtAWeek) {
  world.store().setIdleLimitMinutes(10080);
  SessionsView& view = open();
  clickUpper(*view.stepper());
  world.settle();
  EXPECT_EQ(world.store().idleLimitMinutes(), 10080);
}

TEST_F(SessionsTab, TheSwitchWritesOnlyWhenClicked) {
  SessionsView& view = open();
  EXPECT_FALSE(view.endsSwitch()->isChecked());
  EXPECT_EQ(view.idleDetail()->text().toStdString(), "Off. Sessions are only ended when you click.");
  // The scan count is taken before the click, so the check below proves that turning the switch on
  // starts a scan.
  const int scans = world.harness.scans;
  click(*view.endsSwitch());
  EXPECT_TRUE(world.store().endsIdleSessions());
  EXPECT_EQ(world.harness.defaults.boolean("endsIdleSessions"), true);
  world.settle();
  EXPECT_GT(world.harness.scans, scans);  // turning it on scans at once
  EXPECT_EQ(view.idleDetail()->text().toStdString(), "Sessions waiting longer than 2 h are ended on their own.");
}

TEST_F(SessionsTab, KillIdleAsksFirstThenEndsTheIdleSessions) {
  SessionsView& view = open();
  // Of the three sessions, only the two idle for 3 h are over the 2 h limit.
  EXPECT_EQ(view.summaryText()->text().toStdString(), "3 open  \u00B7  2 idle over 2 h");
  ASSERT_FALSE(view.killIdleButton()->isHidden());
  click(*view.killIdleButton());
  EXPECT_TRUE(view.confirming());
  EXPECT_FALSE(view.confirmButton()->isHidden());
  click(*view.cancelButton());
  EXPECT_FALSE(view.confirming());
  // signalled records each batch of pids that were sent signals, so it stays empty after a cancel.
  EXPECT_TRUE(world.harness.signalled.empty());

  click(*view.killIdleButton());
  click(*view.confirmButton());
  EXPECT_FALSE(view.confirming());
  world.settle();
  // Confirming ends both idle sessions in one batch; the working session keeps its card.
  EXPECT_EQ(world.harness.signalled, (std::vector<std::vector<std::int32_t>>{{101, 102}}));
  EXPECT_EQ(view.runningCard(101), nullptr);
  EXPECT_NE(view.runningCard(103), nullptr);
  EXPECT_TRUE(view.killIdleButton()->isHidden());  // none idle over the limit any more
}

TEST_F(SessionsTab, TheQuestionGoesWithTheLastIdleSession) {
  SessionsView& view = open();
  click(*view.killIdleButton());
  // Both idle sessions start working before the second click.
  for (RunningSession& session : world.harness.running) session.status = RunningSession::Status::busy();
  // The rescan finds no session idle over the limit, and the pending question closes without a
  // second click.
  world.rescan();
  EXPECT_FALSE(view.confirming());
  EXPECT_TRUE(view.confirmButton()->isHidden());
  EXPECT_TRUE(view.killIdleButton()->isHidden());
}

TEST_F(SessionsTab, ACardEndsAnIdleSessionAtOnceAndAsksForAnyOther) {
  SessionsView& view = open();
  RunningSessionCard& working = *view.runningCard(103);
  click(*working.killButton());
  EXPECT_TRUE(working.confirming());
  EXPECT_FALSE(working.endButton()->isHidden());
  click(*working.cancelButton());
  EXPECT_FALSE(working.confirming());
  EXPECT_TRUE(world.harness.signalled.empty());
  click(*working.killButton());
  click(*working.endButton());
  // Flushing posted events applies the card's busy state, so the spinner shows before settle lets
  // the kill finish.
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(working.spinner()->isHidden());
  EXPECT_TRUE(working.killButton()->isHidden());
  world.settle();
  EXPECT_EQ(world.harness.signalled, (std::vector<std::vector<std::int32_t>>{{103}}));

  // An idle session's card ends it at once, with no question first.
  click(*view.runningCard(101)->killButton());
  world.settle();
  EXPECT_EQ(world.harness.signalled.back(), (std::vector<std::int32_t>{101}));
}

TEST_F(SessionsTab, LiveGroupsFollowTheSessionsAndTheEmptyStateNeedsNeither) {
  SessionsView& view = open();
  // The live group's card is found by its group key.
  EXPECT_NE(view.liveCard("d\n"), nullptr);
  EXPECT_FALSE(view.emptyState()->isVisible());
  world.harness.running.clear();
  world.harness.procs.clear();
  world.rescan();
  // The empty state shows only once there are no running sessions and no live groups.
  EXPECT_TRUE(view.emptyState()->isVisible());
  EXPECT_FALSE(view.summaryRow()->isVisible());
}

TEST_F(SessionsTab, TheLastAutomaticEndingShowsItsCount) {
  world.store().setEndsIdleSessions(true);
  // settle lets the automatic ending act on the two sessions idle for 3 h before the tab opens.
  world.settle();
  SessionsView& view = open();
  ASSERT_FALSE(view.autoEndLine()->isHidden());
  const std::string text = view.autoEndLine()->text().toStdString();
  // The time in the message depends on the clock, so only its start and end are checked.
  EXPECT_TRUE(text.starts_with("Ended 2 idle sessions at ")) << text;
  EXPECT_TRUE(text.ends_with(". Bring one back with claude --resume.")) << text;
}

}  // namespace
