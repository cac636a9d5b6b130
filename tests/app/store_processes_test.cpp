// The refresh cycle, the kills, the freed banner and the automatic ending of idle sessions.
#include "common/json.h"
#include "support/store_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace std::chrono_literals;

std::vector<std::int32_t> ownPids(const std::vector<RunningSession>& sessions) {
  std::vector<std::int32_t> list;
  for (const RunningSession& session : sessions) list.push_back(session.process.pid);
  return list;
}

TEST(StoreRefresh, CallsDuringAScanFoldIntoOneMoreScan) {
  StoreHarness world;
  Store& store = world.start();
  ASSERT_TRUE(store.scanning());
  store.refresh();
  store.refresh();
  store.refresh();
  EXPECT_EQ(world.executor.detached().size(), 1u);
  world.executor.runDetached();
  EXPECT_EQ(world.scans, 1);
  EXPECT_TRUE(store.scanning()) << "the follow-up started when the first one published";
  world.executor.drain();
  EXPECT_EQ(world.scans, 2);
  EXPECT_FALSE(store.scanning());
  EXPECT_EQ(store.lastScan(), world.time.now());
}

TEST(StoreRefresh, SessionsLongestIdleFirstThenOldestFirst) {
  StoreHarness world;
  const TimeStamp now = world.time.now();
  world.running = {makeSession(1, "young-busy", std::nullopt, now, 100), makeSession(2, "idle-60", 60, now),
                   makeSession(3, "old-busy", std::nullopt, now, 900), makeSession(4, "idle-120", 120, now),
                   makeSession(5, "old-busy-too", std::nullopt, now, 900)};
  Store& store = world.start();
  world.executor.drain();
  EXPECT_EQ(ownPids(store.sessions()), (std::vector<std::int32_t>{4, 2, 3, 5, 1}));
}

// Idle seconds are whole seconds: sessions that went idle within a second of each other are equally
// idle in one refresh and a second apart in the next, and the listing may come in any order.
TEST(StoreRefresh, SessionsKeepTheirOrderOverRefreshesThatRoundEitherWay) {
  StoreHarness world;
  const TimeStamp start = world.time.now();
  RunningSession first = makeSession(7, "idle-first", 10, start, 100);
  first.statusSince = *first.statusSince - 100ms;  // idle 10.1 s at the start
  RunningSession second = makeSession(3, "idle-second", 10, start, 900);
  second.statusSince = *second.statusSince + 400ms;  // 9.6 s, its own process older
  const std::vector<RunningSession> listed = {first, second, makeSession(9, "busy", std::nullopt, start, 500),
                                              makeSession(4, "busy-too", std::nullopt, start, 500)};
  world.running = listed;
  Store& store = world.start();
  world.executor.drain();
  for (int refresh = 0; refresh < 8; ++refresh) {
    world.running = listed;
    if (refresh % 2) std::reverse(world.running.begin(), world.running.end());
    std::rotate(world.running.begin(), world.running.begin() + refresh % 3, world.running.end());
    world.time.advance(300ms);
    store.refresh();
    world.executor.drain();
    EXPECT_EQ(ownPids(store.sessions()), (std::vector<std::int32_t>{7, 3, 4, 9})) << "refresh " << refresh;
  }
}

// "Updated" tells when the look shown began, however long it took.
TEST(StoreRefresh, UpdatedTellsWhenTheShownLookBegan) {
  StoreHarness world;
  world.whileLooking = [&world] { world.time.advance(3s); };
  const TimeStamp first = world.time.now();
  Store& store = world.start();
  world.executor.drain();
  EXPECT_EQ(store.lastScan(), first);
  const TimeStamp second = world.time.now();
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(store.lastScan(), second);
}

TEST(StoreRefresh, LeftoversAndLiveProcessesOfUnlistedSessions) {
  StoreHarness world;
  world.procs = {makeProc(10, "closed", false, 5), makeProc(20, "unlisted", true, 59),
                 makeProc(21, "unlisted", true, 60), makeProc(30, "listed", true, 600)};
  world.running = {makeSession(3, "listed", std::nullopt, world.time.now())};
  Store& store = world.start();
  world.executor.drain();
  ASSERT_EQ(store.orphans().size(), 1u);
  EXPECT_EQ(pidsOf(store.orphans().front().procs), std::vector<std::int32_t>{10});
  ASSERT_EQ(store.live().size(), 1u);
  EXPECT_EQ(pidsOf(store.live().front().procs), std::vector<std::int32_t>{21}) << "59 s is too young, 60 s is not";
}

TEST(StoreRefresh, ListsChangeInOneAnimatedStep) {
  StoreHarness world;
  world.procs = {makeProc(10, "closed", false)};
  Store& store = world.start();
  std::vector<bool> animated;
  Notifications notes(store, [&] { animated.push_back(store.listAnimated()); });
  world.executor.drain();
  // orphans, live, sessions animated; lastScan and scanning not.
  EXPECT_EQ(animated, (std::vector<bool>{true, true, true, false, false}));
}

// A failed look is not an empty machine: the lists stay, the failure is told until a look
// succeeds, and the next refresh tries again.
TEST(StoreRefresh, AFailedLookKeepsTheLastListsAndSaysWhy) {
  StoreHarness world;
  world.procs = {makeProc(10, "closed", false), makeProc(20, "open", true, 600)};
  world.running = {makeSession(3, "open", 60, world.time.now())};
  Store& store = world.start();
  world.executor.drain();
  const std::vector<SessionGroup> orphans = store.orphans();
  const std::vector<SessionGroup> live = store.live();
  const std::vector<RunningSession> sessions = store.sessions();
  const std::optional<TimeStamp> lastScan = store.lastScan();
  ASSERT_EQ(orphans.size(), 1u);

  world.lookFailure = "no file descriptor left";
  world.time.advance(30s);
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(store.lookFailure(), "no file descriptor left");
  EXPECT_EQ(store.orphans(), orphans);
  EXPECT_EQ(store.live(), live);
  EXPECT_EQ(store.sessions(), sessions);
  EXPECT_EQ(store.lastScan(), lastScan) << "nothing was seen since";
  EXPECT_EQ(store.orphanCount(), 1);
  EXPECT_FALSE(store.scanning());

  world.lookFailure.reset();
  world.procs.clear();
  world.running.clear();
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(store.lookFailure(), std::nullopt);
  EXPECT_TRUE(store.orphans().empty()) << "a look that worked and found nothing is clean";
  EXPECT_EQ(store.lastScan(), world.time.now());
}

// Until a look has succeeded nothing is known of what is left, and the store says so, with the
// reason; once one has, its lists stand, and a later failure does not make them unknown again.
TEST(StoreRefresh, UntilALookSucceedsNothingIsKnown) {
  StoreHarness world;
  world.lookFailure = "/proc is not the kernel's process table";
  Store& store = world.start();
  EXPECT_EQ(store.firstLookFailure(), std::nullopt) << "the first look is under way";
  world.executor.drain();
  EXPECT_EQ(store.firstLookFailure(), "/proc is not the kernel's process table");

  world.lookFailure.reset();
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(store.firstLookFailure(), std::nullopt);

  world.lookFailure = "no file descriptor left";
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(store.lookFailure(), "no file descriptor left");
  EXPECT_EQ(store.firstLookFailure(), std::nullopt);
}

// The automatic ending acts on what a look saw, never on lists a failed look left standing.
TEST(StoreRefresh, AFailedLookEndsNoIdleSession) {
  StoreHarness world;
  world.running = {makeSession(1, "idle", 7200, world.time.now())};
  Store& store = world.start();
  world.executor.drain();
  ASSERT_EQ(store.idleSessions().size(), 1u);
  world.lookFailure = "no file descriptor left";
  store.setEndsIdleSessions(true);
  world.executor.drain();
  EXPECT_TRUE(world.signalled.empty());
  EXPECT_EQ(store.lastAutoEnd(), std::nullopt);
}

// Memory that runs out while a look is sorted, or no thread to look on, is a failed look with its
// reason: the lists stay, and no scan is left running for ever.
TEST(StoreRefresh, ALookCutShortOrWithoutAThreadIsAFailedLook) {
  StoreHarness world;
  world.procs = {makeProc(10, "closed", false)};
  Store& store = world.start();
  world.executor.drain();
  ASSERT_EQ(store.orphanCount(), 1);
  const std::optional<TimeStamp> lastScan = store.lastScan();

  world.outOfMemory = {"group"};
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(store.lookFailure(), "out of memory");
  EXPECT_EQ(store.orphanCount(), 1);
  EXPECT_FALSE(store.scanning());

  world.outOfMemory.clear();
  world.executor.refuses = true;
  store.refresh();
  EXPECT_EQ(store.lookFailure(), "no thread could be started");
  EXPECT_FALSE(store.scanning());
  EXPECT_EQ(store.orphanCount(), 1);
  EXPECT_EQ(store.lastScan(), lastScan);

  world.executor.refuses = false;
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(store.lookFailure(), std::nullopt);
}

// A kill that no thread can take, or that runs out of memory, signalled nothing that it knows of:
// nothing is freed, nothing stays marked as being killed, and the refresh after it says why.
TEST(StoreKill, AKillWithoutAThreadOrMemoryFreesNothing) {
  StoreHarness world;
  world.procs = {makeProc(10, "closed", false, 600, 1000)};
  Store& store = world.start();
  world.executor.drain();

  world.executor.refuses = true;
  store.kill(store.killableOrphans());
  EXPECT_TRUE(world.signalled.empty());
  EXPECT_TRUE(store.killing().empty());
  EXPECT_EQ(store.lookFailure(), "no thread could be started");

  world.executor.refuses = false;
  world.outOfMemory = {"terminate"};
  store.kill(store.killableOrphans());
  world.executor.drain();
  EXPECT_TRUE(store.killing().empty());
  EXPECT_EQ(store.freed(), std::nullopt);
  EXPECT_EQ(store.orphanCount(), 1);
}

TEST(StoreKill, NothingToKillStartsNothing) {
  StoreHarness world;
  world.procs = {makeProc(10, "closed", false)};
  Store& store = world.start();
  world.executor.drain();
  store.kill(std::vector<Proc>{});
  EXPECT_TRUE(world.executor.detached().empty());

  world.survivors = {10};
  store.kill(world.procs);
  ASSERT_EQ(world.executor.detached().size(), 1u);
  EXPECT_EQ(world.executor.detached().front().priority, Priority::userInitiated);
  EXPECT_EQ(store.killing(), std::set<std::int32_t>{10});
  store.kill(world.procs);  // already being killed
  EXPECT_EQ(world.executor.detached().size(), 1u);
  world.executor.drain();
  EXPECT_EQ(world.signalled, (std::vector<std::vector<std::int32_t>>{{10}}));
  EXPECT_TRUE(store.killing().empty());
  EXPECT_EQ(store.freed(), std::nullopt) << "a survivor frees nothing";
  EXPECT_EQ(world.scans, 2) << "the kill ends with a refresh";
}

TEST(StoreKill, GoneProcessesLeaveTheListsAtOnce) {
  StoreHarness world;
  const TimeStamp now = world.time.now();
  world.procs = {makeProc(10, "closed-a", false), makeProc(11, "closed-a", false), makeProc(20, "closed-b", false),
                 makeProc(40, "open", true)};
  RunningSession ended = makeSession(3, "ended", std::nullopt, now);
  RunningSession open = makeSession(4, "open", std::nullopt, now);
  open.procs = {makeProc(40, "open", true), makeProc(41, "open", true)};
  world.running = {ended, open};
  Store& store = world.start();
  world.executor.drain();

  world.survivors = {11};
  store.kill({world.procs[0], world.procs[1], world.procs[2], ended.process, open.procs[0]});
  ASSERT_EQ(world.executor.detached().size(), 1u);
  world.executor.runDetached(0);  // the kill returns; the refresh it asks for stays queued
  ASSERT_EQ(store.orphans().size(), 1u);
  EXPECT_EQ(pidsOf(store.orphans().front().procs), std::vector<std::int32_t>{11});
  EXPECT_EQ(ownPids(store.sessions()), std::vector<std::int32_t>{4});
  EXPECT_EQ(pidsOf(store.sessions().front().procs), std::vector<std::int32_t>{41});
  EXPECT_TRUE(store.scanning());
}

TEST(StoreKill, SessionAndRunningKillsHonourProtection) {
  StoreHarness world;
  const TimeStamp now = world.time.now();
  world.procs = {makeProc(10, "closed", false, 600, 0, "limactl a"), makeProc(11, "closed", false, 600, 0, "limactl b")};
  RunningSession session = makeSession(3, "open", std::nullopt, now);
  session.process.command = "claude --model limactl";
  session.procs = {makeProc(30, "open", true, 600, 0, "limactl hostagent"), makeProc(31, "open", true)};
  world.running = {session};
  Store& store = world.start();
  world.executor.drain();

  store.kill(store.orphans().front());
  EXPECT_TRUE(world.executor.detached().empty()) << "every process is protected";

  store.kill(session);
  world.executor.drain();
  EXPECT_EQ(world.signalled, (std::vector<std::vector<std::int32_t>>{{3, 31}}));
}

TEST(StoreKill, BannerSumsKillsAndGoes15SecondsAfterTheLast) {
  StoreHarness world;
  const std::vector<Proc> table = {makeProc(10, "a", false, 600, 1000), makeProc(11, "a", false, 600, 0),
                                   makeProc(12, "a", false, 600, 500)};
  world.procs = table;
  Store& store = world.start();
  world.executor.drain();

  store.kill(std::vector<Proc>{table[0]});
  world.executor.drain();
  const TimeStamp first = world.time.now();
  EXPECT_EQ(store.freed(), (Store::Freed{1000, 1, first}));

  world.time.advance(10s);
  store.kill(std::vector<Proc>{table[1], table[2]});
  world.executor.drain();
  const TimeStamp second = world.time.now();
  EXPECT_EQ(store.freed(), (Store::Freed{1500, 3, second})) << "a process of 0 bytes counts, adds no bytes";

  world.time.advance(5s);  // 15 s after the first kill
  EXPECT_TRUE(store.freed());
  world.time.advance(10s - 1ms);
  EXPECT_TRUE(store.freed());
  world.time.advance(1ms);
  EXPECT_EQ(store.freed(), std::nullopt);
}

// A process found gone when the killer opened it (its pid taken by another) was not killed by
// this kill: it adds nothing to the banner, though the signalled ones beside it do.
TEST(StoreKill, AProcessNotSignalledIsNeitherKilledNorFreed) {
  StoreHarness world;
  const std::vector<Proc> table = {makeProc(10, "a", false, 600, 1000), makeProc(11, "a", false, 600, 700)};
  world.procs = table;
  Store& store = world.start();
  world.executor.drain();

  world.alreadyGone = {10};
  store.kill(std::vector<Proc>{table[0]});
  world.executor.drain();
  EXPECT_EQ(store.freed(), std::nullopt);
  EXPECT_TRUE(store.killing().empty());

  store.kill(table);
  world.executor.drain();
  EXPECT_EQ(store.freed(), (Store::Freed{700, 1, world.time.now()}));
}

TEST(StoreAutoEnd, EndsIdleSessionsBeforeTheFollowUpScan) {
  StoreHarness world;
  const TimeStamp now = world.time.now();
  RunningSession first = makeSession(1, "a", 7200, now);
  first.procs = {makeProc(11, "a", true), makeProc(12, "a", true, 600, 0, "limactl x")};
  RunningSession second = makeSession(2, "b", 7300, now);
  world.running = {first, second, makeSession(3, "c", 60, now)};
  world.defaults.set("endsIdleSessions", true);
  Store& store = world.start();

  store.kill(std::vector<Proc>{second.process});  // already being ended by hand
  store.refresh();                                // asks for a follow-up
  world.executor.runDetached(0);                  // the first scan publishes
  ASSERT_TRUE(store.lastAutoEnd());
  EXPECT_EQ(store.lastAutoEnd()->count, 1);
  EXPECT_EQ(store.lastAutoEnd()->date, now);

  auto& queue = world.executor.detached();
  ASSERT_EQ(queue.size(), 3u);
  EXPECT_EQ(queue[1].priority, Priority::userInitiated) << "the automatic kill comes before the follow-up scan";
  EXPECT_EQ(queue[2].priority, Priority::utility);
  ASSERT_TRUE(world.executor.drain());
  EXPECT_EQ(world.signalled, (std::vector<std::vector<std::int32_t>>{{2}, {1, 11}}));
}

// The records are read again right before the signals: a session resumed since the look is
// spared, and the record of the ending counts only what it ended.
TEST(StoreAutoEnd, ASessionResumedBeforeItsEndingIsSpared) {
  for (const bool bothResumed : {false, true}) {
    SCOPED_TRACE(bothResumed);
    StoreHarness world;
    const TimeStamp now = world.time.now();
    RunningSession first = makeSession(1, "a", 7200, now);
    first.procs = {makeProc(11, "a", true)};
    world.running = {first, makeSession(2, "b", 7300, now)};
    world.defaults.set("endsIdleSessions", true);
    Store& store = world.start();
    world.executor.runDetached(0);  // the first look publishes, and the ending starts
    ASSERT_TRUE(store.lastAutoEnd());
    EXPECT_EQ(store.lastAutoEnd()->count, 2);

    world.running[0] = makeSession(1, "a", std::nullopt, now);
    world.running[0].procs = first.procs;
    if (bothResumed) world.running[1] = makeSession(2, "b", 0, now);  // idle again, but since now
    ASSERT_TRUE(world.executor.drain());
    EXPECT_EQ(world.signalled, bothResumed ? std::vector<std::vector<std::int32_t>>{}
                                           : std::vector<std::vector<std::int32_t>>{{2}});
    EXPECT_EQ(store.lastAutoEnd(), bothResumed ? std::nullopt : std::optional(Store::AutoEnd{1, now}));
    EXPECT_TRUE(store.killing().empty());
  }
}

TEST(StoreAutoEnd, LimitBoundaryAndNothingWhenOff) {
  for (const bool on : {false, true}) {
    for (const std::int64_t idle : {1799, 1800}) {
      SCOPED_TRACE(std::to_string(idle) + (on ? " on" : " off"));
      StoreHarness world;
      world.running = {makeSession(1, "a", idle, world.time.now())};
      world.defaults.set("idleLimitMinutes", 30);
      world.defaults.set("endsIdleSessions", on);
      Store& store = world.start();
      world.executor.drain();
      EXPECT_EQ(!world.signalled.empty(), on && idle == 1800);
      EXPECT_EQ(store.lastAutoEnd().has_value(), on && idle == 1800);
    }
  }
}

TEST(StoreAutoEnd, ASurvivorIsNotEndedAgainBeforeTheNextTick) {
  StoreHarness world;
  world.running = {makeSession(1, "a", 7200, world.time.now())};
  world.survivors = {1};
  world.defaults.set("endsIdleSessions", true);
  Store& store = world.start();
  ASSERT_TRUE(world.executor.drain());
  EXPECT_EQ(world.signalled.size(), 1u);
  EXPECT_EQ(world.scans, 2) << "the kill's refresh ran and did not end the survivor again";
  const Store::AutoEnd first = *store.lastAutoEnd();

  store.refresh();
  ASSERT_TRUE(world.executor.drain());
  EXPECT_EQ(world.signalled.size(), 1u);

  world.time.advance(30s);
  ASSERT_TRUE(world.executor.drain());
  EXPECT_EQ(world.signalled.size(), 2u) << "the next tick tries again, once";
  EXPECT_EQ(world.scans, 6) << "the first disk scan at 15 s looked too";
  EXPECT_NE(store.lastAutoEnd(), first);
}

// An ending that no thread could take ended nothing, and the record of the last ending does not
// say it did; the next tick tries again.
TEST(StoreAutoEnd, AnEndingWithoutAThreadIsNotRecorded) {
  StoreHarness world;
  world.running = {makeSession(1, "a", 7200, world.time.now())};
  world.defaults.set("endsIdleSessions", true);
  world.whileLooking = [&world] { world.executor.refuses = true; };  // the look went well, then no thread
  Store& store = world.start();
  world.executor.runDetached(0);  // the look publishes, and its ending finds no thread
  EXPECT_TRUE(world.signalled.empty());
  EXPECT_TRUE(store.killing().empty());
  EXPECT_EQ(store.lastAutoEnd(), std::nullopt);

  world.whileLooking = {};
  world.executor.refuses = false;
  world.time.advance(30s);
  ASSERT_TRUE(world.executor.drain());
  EXPECT_EQ(world.signalled, (std::vector<std::vector<std::int32_t>>{{1}}));
  EXPECT_EQ(store.lastAutoEnd(), (Store::AutoEnd{1, world.time.now()}));
}

TEST(StoreAutoEnd, KillIdleSessionsByHandKeepsNoRecord) {
  StoreHarness world;
  RunningSession idle = makeSession(1, "a", 7200, world.time.now());
  idle.procs = {makeProc(11, "a", true)};
  world.running = {idle, makeSession(2, "b", std::nullopt, world.time.now())};
  Store& store = world.start();
  world.executor.drain();
  store.killIdleSessions();
  world.executor.drain();
  EXPECT_EQ(world.signalled, (std::vector<std::vector<std::int32_t>>{{1, 11}}));
  EXPECT_EQ(store.lastAutoEnd(), std::nullopt);
}

}  // namespace
