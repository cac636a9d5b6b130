/*
 * Checks the pure rules behind the Sessions tab: chip titles, when the custom row shows, how the
 * stepper moves the idle limit, the card and summary texts, and how a running session's card is
 * drawn. Each case feeds fixed numbers and compares the exact string or value.
 */
#include "panel/sessions_look.h"

#include <gtest/gtest.h>

#include "support/store_harness.h"

TEST(SessionsLook, ChipsCustomRowAndStepper) {
  const struct {
    std::int64_t minutes;
    const char* title;
  } chips[] = {{30, "30m"}, {59, "59m"}, {60, "1h"}, {120, "2h"}, {240, "4h"}, {480, "8h"}, {90, "1h"}};
  for (const auto& c : chips) EXPECT_EQ(chipTitle(c.minutes), c.title) << c.minutes;

  EXPECT_FALSE(showsCustomRow(false, 120));
  EXPECT_TRUE(showsCustomRow(true, 120));
  EXPECT_TRUE(showsCustomRow(false, 90));  // a stored limit that is no preset

  // The stepper moves in steps of 15 minutes and stays between 30 and 10080, a week: 30 − 15 stays
  // at 30, and 10075 + 15 is held at 10080.
  EXPECT_EQ(steppedLimit(30, -1), 30);
  EXPECT_EQ(steppedLimit(30, 1), 45);
  EXPECT_EQ(steppedLimit(10080, 1), 10080);
  EXPECT_EQ(steppedLimit(10075, 1), 10080);
}

TEST(SessionsLook, Texts) {
  EXPECT_EQ(idleCardDetail(true, 60), "Sessions waiting longer than 1 h are ended on their own.");
  EXPECT_EQ(idleCardDetail(false, 60), "Off. Sessions are only ended when you click.");
  EXPECT_EQ(autoEndText(1, "09:05"), "Ended 1 idle session at 09:05. Bring one back with claude --resume.");
  EXPECT_EQ(autoEndText(3, "09:05"), "Ended 3 idle sessions at 09:05. Bring one back with claude --resume.");
  // 90 minutes reads "1 h 30 min" in the summary.
  EXPECT_EQ(sessionsSummary(1, 0, 90), "1 open  \u00B7  0 idle over 1 h 30 min");
  EXPECT_EQ(killIdleQuestion(1), "End 1 idle session?");
  EXPECT_EQ(killIdleQuestion(2), "End 2 idle sessions?");
  EXPECT_EQ(killIdleHelp(30), "End every session that has been waiting longer than 30 min. They can be resumed later.");
}

TEST(SessionsLook, RunningCards) {
  const TimeStamp now = TimeStamp(std::chrono::hours(500000));
  // Idle for 1800 s and open for 7200 s, which the subtitle reads as "idle 30m" and "open 2h".
  RunningSession idle = makeSession(10, "s", 1800, now, 7200);
  idle.procs = {makeProc(11, "s", true, 100, 1024 * 1024), makeProc(12, "s", true, 100)};
  RunningSession unknownTime = makeSession(20, "s", 0, now);
  // Without a status time, the subtitle says "idle" and gives no duration.
  unknownTime.statusSince.reset();
  RunningSession other = makeSession(30, "s", std::nullopt, now, 60);
  other.status = RunningSession::Status::other("shell");
  RunningSession unknown = makeSession(40, "s", std::nullopt, now, 60);
  unknown.status = RunningSession::Status::unknown();
  unknown.title = "Write the docs";

  // Each row gives the card's expected subtitle, whether it is over the limit, its dot's hue and
  // strength, and whether Kill asks first. Idle for 30 minutes, the session is over a limit of 30
  // but not over one of 31, so the idle session turns orange only when the limit is reached. Idle
  // cards end at once, while working, other and unknown sessions ask.
  const struct {
    RunningSession session;
    std::int64_t limit;
    std::string subtitle;
    bool over;
    SessionDot dot;
    bool asks;
  } cases[] = {
      {idle, 30, "idle 30m  \u00B7  open 2h  \u00B7  1 MB  \u00B7  2 in background", true, {Hue::Orange, 1}, false},
      {idle, 31, "idle 30m  \u00B7  open 2h  \u00B7  1 MB  \u00B7  2 in background", false, {Hue::Secondary, 1}, false},
      {unknownTime, 30, "idle  \u00B7  open 1h  \u00B7  \u2013", false, {Hue::Secondary, 1}, false},
      {makeSession(50, "s", std::nullopt, now, 60), 30, "working  \u00B7  open 1m  \u00B7  \u2013", false, {Hue::Green, 1}, true},
      {other, 30, "shell  \u00B7  open 1m  \u00B7  \u2013", false, {Hue::Secondary, 0.4}, true},
      {unknown, 30, "project  \u00B7  status unknown  \u00B7  open 1m  \u00B7  \u2013", false, {Hue::Secondary, 0.4}, true},
  };
  for (const auto& c : cases) {
    const RunningCardLook card = runningCardLook(c.session, now, c.limit);
    EXPECT_EQ(card.subtitle, c.subtitle);
    EXPECT_EQ(card.overLimit, c.over) << c.subtitle;
    EXPECT_EQ(card.dot, c.dot) << c.subtitle;
    EXPECT_EQ(card.killAsks, c.asks) << c.subtitle;
  }
  EXPECT_EQ(runningCardLook(unknown, now, 30).title, "Write the docs");
  // Without a title of its own, the card shows "project" as its title.
  EXPECT_EQ(runningCardLook(other, now, 30).title, "project");
}
