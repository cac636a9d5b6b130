/*
 * Checks two values RunningSession derives. memory() is the process's own memory plus that of
 * every entry in procs. idleSeconds(now) is whole seconds since statusSince, and it has a value
 * only for an idle status with a known start. Each table row runs on a fresh session, so nothing
 * carries from one row to the next.
 */
#include "discovery/running_session.h"

#include <gtest/gtest.h>

TEST(RunningSessionValues, MemoryAddsProcessAndProcs) {
  RunningSession session;
  session.process.memory = 100;
  EXPECT_EQ(session.memory(), 100u);
  session.procs.resize(2);
  session.procs[0].memory = 20;
  session.procs[1].memory = 3;
  EXPECT_EQ(session.memory(), 123u);
}

TEST(RunningSessionValues, IdleSeconds) {
  using std::chrono::milliseconds;
  using Status = RunningSession::Status;
  // Fifty-five years past the clock's zero keeps now and its ninety-second neighbours far from
  // either end of the clock's range.
  const TimeStamp now = TimeStamp() + std::chrono::hours(24 * 365 * 55);
  struct Row {
    Status status;
    std::optional<TimeStamp> since;
    TimeStamp now;
    std::optional<std::int64_t> expected;
  };
  const TimeStamp epoch;
  // Seconds are truncated, so 90900 ms gives 90, 999 ms gives 0 and 1000 ms gives 1. A start after
  // now gives 0 rather than a negative count.
  const Row rows[] = {
      {Status::busy(), now - milliseconds(90900), now, std::nullopt},
      {Status::other("shell"), now - milliseconds(90900), now, std::nullopt},
      {Status::unknown(), now - milliseconds(90900), now, std::nullopt},
      {Status::idle(), std::nullopt, now, std::nullopt},
      {Status::idle(), now - milliseconds(90900), now, 90},
      {Status::idle(), now - milliseconds(999), now, 0},
      {Status::idle(), now - milliseconds(1000), now, 1},
      {Status::idle(), now, now, 0},
      {Status::idle(), now + milliseconds(90900), now, 0},
      // Stamps on both sides of 1970 truncate the true difference, not each stamp.
      {Status::idle(), epoch - milliseconds(300), epoch + milliseconds(600), 0},
      {Status::idle(), epoch - milliseconds(1500), epoch + milliseconds(200), 1},
      {Status::idle(), epoch + milliseconds(100), epoch + milliseconds(2050), 1},
      // The extremes of the clock: no overflow, the exact count or 0.
      {Status::idle(), TimeStamp::min(), TimeStamp::max(), 18446744073},
      {Status::idle(), TimeStamp::max(), TimeStamp::min(), 0},
  };
  for (std::size_t i = 0; i < std::size(rows); ++i) {
    RunningSession session;
    session.status = rows[i].status;
    session.statusSince = rows[i].since;
    EXPECT_EQ(session.idleSeconds(rows[i].now), rows[i].expected) << "row " << i;
  }
}
