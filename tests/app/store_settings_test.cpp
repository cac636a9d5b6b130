// The settings, the start of the store, the timer and the derived values.
#include "common/json.h"
#include "support/store_harness.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

// One row of the read-rule table: the key the store reads, the value written into the defaults
// before start, and the value the matching getter must return after start.
struct ReadRow {
  const char* key;
  json::Value stored;  // null: the key is absent
  // Compared with setting() through json::Value equality, so it must have the JSON type that the
  // getter's result converts to.
  json::Value expected;
};

// Maps a key to its store getter so that one loop can check every setting. Any key other than the
// first three falls through to protectedPatterns, so a misspelt key in the table reads the pattern
// list.
json::Value setting(const Store& store, const std::string& key) {
  if (key == "refreshInterval") return store.interval();
  if (key == "idleLimitMinutes") return store.idleLimitMinutes();
  if (key == "endsIdleSessions") return store.endsIdleSessions();
  return store.protectedPatterns();
}

// The rows pin each fallback. A missing, zero, negative or wrongly typed value reads as the
// default: 30 s, 120 min, false, or the one-entry pattern list. Huge values are clamped, for
// example INT64_MAX to 86400 s or 10080 min. An idle limit below 30 is raised to 30, so 1 reads as
// 30 while 31 stays. A pattern value that is a string, or a list holding a non-string, falls back
// whole to the default. An empty list stays empty.
TEST(StoreSettings, ReadRulesAndTheirLimits) {
  const std::vector<ReadRow> rows = {
      {"refreshInterval", nullptr, 30},
      {"refreshInterval", 0, 30},
      {"refreshInterval", -5, 30},
      {"refreshInterval", 10, 10},
      {"refreshInterval", "10", 30},
      {"refreshInterval", INT64_MAX, 86400},  // a hand-edited file cannot make the period overflow
      {"idleLimitMinutes", nullptr, 120},
      {"idleLimitMinutes", 0, 120},
      {"idleLimitMinutes", -3, 120},
      {"idleLimitMinutes", 1, 30},
      {"idleLimitMinutes", 30, 30},
      {"idleLimitMinutes", 31, 31},
      {"idleLimitMinutes", INT64_MAX, 10080},
      {"endsIdleSessions", nullptr, false},
      {"endsIdleSessions", true, true},
      {"endsIdleSessions", "yes", false},
      {"protectedPatterns", nullptr, {"limactl"}},
      {"protectedPatterns", json::Value::array(), json::Value::array()},
      {"protectedPatterns", {"Colima", "", "docker"}, {"Colima", "", "docker"}},
      {"protectedPatterns", "limactl,docker", {"limactl"}},
      {"protectedPatterns", {"docker", 3}, {"limactl"}},
  };
  for (const ReadRow& row : rows) {
    // Every row runs in one test, so the trace names the key and the stored JSON of the row that
    // failed.
    SCOPED_TRACE(std::string(row.key) + " = " + json::dump(row.stored));
    // A fresh harness per row keeps one row's stored value out of the next row's defaults.
    StoreHarness world;
    if (!row.stored.is_null()) {
      // set reports a failure as a value; stopping here keeps a failed write from passing as a
      // missing key.
      ASSERT_EQ(world.defaults.set(row.key, row.stored), std::nullopt);
    }
    // The store reads its settings when it starts, so the defaults must be written before this
    // call.
    Store& store = world.start();
    EXPECT_EQ(setting(store, row.key), row.expected);
    // Reading writes nothing back.
    EXPECT_EQ(world.defaults.get(row.key), row.stored.is_null() ? std::nullopt : std::optional(row.stored));
  }
}

TEST(StoreSettings, AssignmentsWriteAtOnceAndTellObserversFirst) {
  StoreHarness world;
  Store& store = world.start();

  std::vector<std::int64_t> seen;
  // The callback reads the getter at the moment it is told, so the recorded value shows whether
  // observers hear before or after the change lands.
  Notifications notes(store, [&] { seen.push_back(store.idleLimitMinutes()); });
  store.setIdleLimitMinutes(5);
  // 120 is the default, since nothing was stored. Neither the requested 5 nor the raised 30 is
  // seen, so observers are told before the value changes.
  EXPECT_EQ(seen, (std::vector<std::int64_t>{120})) << "told once, and never of the low value";
  EXPECT_EQ(store.idleLimitMinutes(), 30);
  EXPECT_EQ(world.defaults.integer("idleLimitMinutes"), 30);
  store.setIdleLimitMinutes(45);
  EXPECT_EQ(world.defaults.integer("idleLimitMinutes"), 45);

  // Taken as a snapshot so that the check below counts only the notification from setInterval.
  const int before = notes.count;
  store.setInterval(30);  // unchanged, still told and written
  EXPECT_EQ(notes.count, before + 1);
  EXPECT_EQ(world.defaults.integer("refreshInterval"), 30);

  // The list is written as a JSON array of strings, the form the read rules accept on the next
  // start.
  store.setProtectedPatterns({"Colima"});
  EXPECT_EQ(world.defaults.get("protectedPatterns"), json::Value({"Colima"}));
}

TEST(StoreSettings, TurningAutomaticEndingOnRefreshesAtOnce) {
  StoreHarness world;
  Store& store = world.start();
  // Draining finishes the scan queued at start, so the scan count starts at 1 and no detached work
  // is left.
  world.executor.drain();
  ASSERT_EQ(world.scans, 1);

  store.setEndsIdleSessions(false);
  // Turning the setting off queues nothing.
  EXPECT_TRUE(world.executor.detached().empty());
  EXPECT_EQ(world.defaults.boolean("endsIdleSessions"), false);

  store.setEndsIdleSessions(true);
  EXPECT_EQ(world.defaults.boolean("endsIdleSessions"), true);
  // Turning it on queued a scan, and draining runs it: that is the second scan.
  world.executor.drain();
  EXPECT_EQ(world.scans, 2);
}

// Each setter writes to the defaults at once, so a second start on the same harness reads back
// every value. An empty pattern list must come back empty rather than fall back to the default
// list, matching the read rule for an empty array.
TEST(StoreSettings, SettingsSurviveARestartAnEmptyPatternListIncluded) {
  StoreHarness world;
  Store& store = world.start();
  store.setInterval(300);
  store.setIdleLimitMinutes(90);
  store.setEndsIdleSessions(true);
  store.setProtectedPatterns({});
  // Enabling the ending queued a scan; draining lets it finish before the store is stopped.
  world.executor.drain();
  world.stop();

  Store& again = world.start();
  EXPECT_EQ(again.interval(), 300);
  EXPECT_EQ(again.idleLimitMinutes(), 90);
  EXPECT_TRUE(again.endsIdleSessions());
  EXPECT_TRUE(again.protectedPatterns().empty());
}

// Only a stored integer of 1 or more counts as seen; 0, -1 and the string "1" do not. markTourSeen
// always writes the integer 1, so a stored 7 becomes 1.
TEST(StoreSettings, TourSeenReadsAnyStoredNumberAndEndingTheTourWritesOne) {
  const std::vector<std::pair<json::Value, bool>> rows = {
      {nullptr, false}, {0, false}, {-1, false}, {"1", false}, {1, true}, {7, true}};
  for (const auto& [stored, seen] : rows) {
    SCOPED_TRACE(json::dump(stored));
    StoreHarness world;
    if (!stored.is_null()) {
      ASSERT_EQ(world.defaults.set("tourSeen", stored), std::nullopt);
    }
    Store& store = world.start();
    EXPECT_EQ(store.tourSeen(), seen);
    store.markTourSeen();
    EXPECT_TRUE(store.tourSeen());
    EXPECT_EQ(world.defaults.integer("tourSeen"), 1);
  }
}

// A start queues one detached scan at utility priority and one timer at the default 30 s. It
// writes nothing back, so refreshInterval stays absent.
TEST(StoreSettings, StartTakesNoActionsBeyondTheFirstScanAndTheTimer) {
  StoreHarness world;
  Store& store = world.start();
  EXPECT_TRUE(store.scanning());
  ASSERT_EQ(world.executor.detached().size(), 1u);
  EXPECT_EQ(world.executor.detached().front().priority, Priority::utility);
  EXPECT_EQ(world.time.runningTimers(), std::vector<std::chrono::seconds>{30s});
  EXPECT_EQ(world.defaults.get("refreshInterval"), std::nullopt);
}

// Trace from start at t=0 with a 30 s period. At t=29 the count is already 2, because the disk
// read at t=15 also scans processes. The tick at t=30 makes 3. At t=35 the interval becomes 60,
// which replaces the timer from that moment. The old schedule would have fired at t=60 and t=90,
// but nothing runs by t=94; the new timer fires at t=95.
TEST(StoreSettings, TimerTicksOnePeriodAfterEachStartAndRestartsWithTheInterval) {
  StoreHarness world;
  Store& store = world.start();
  world.executor.drain();
  world.time.advance(29s);
  world.executor.drain();
  EXPECT_EQ(world.scans, 2) << "the first disk scan, 15 s after the start, looks at the processes too";
  world.time.advance(1s);
  world.executor.drain();
  EXPECT_EQ(world.scans, 3);

  world.time.advance(5s);
  // Setting the interval restarts the timer, and the check shows one 60 s timer, with no 30 s
  // timer left beside it.
  store.setInterval(60);
  EXPECT_EQ(world.time.runningTimers(), std::vector<std::chrono::seconds>{60s});
  world.time.advance(59s);
  world.executor.drain();
  EXPECT_EQ(world.scans, 3) << "the old period no longer counts";
  world.time.advance(1s);
  world.executor.drain();
  EXPECT_EQ(world.scans, 4);
}

// A pattern protects a process when the command contains it, ignoring case. An empty pattern,
// which every text contains, protects nothing.
TEST(StoreSettings, ProtectionIgnoresCaseAndEmptyPatterns) {
  StoreHarness world;
  Store& store = world.start();
  store.setProtectedPatterns({"LIMACTL", ""});
  EXPECT_TRUE(store.isProtected(makeProc(1, "s", false, 60, 0, "/usr/bin/limactl hostagent")));
  EXPECT_FALSE(store.isProtected(makeProc(2, "s", false, 60, 0, "node server.js")));
  // A list holding only an empty pattern protects nothing at all.
  store.setProtectedPatterns({""});
  EXPECT_FALSE(store.isProtected(makeProc(2, "s", false, 60, 0, "node server.js")));
}

// protect appends the name taken from the process, here "node", even though "Node" is already
// listed: the duplicate check is exact, not case-blind. A second protect of the same process
// changes nothing, tells no observer and leaves the stored list as it was.
TEST(StoreSettings, ProtectAppendsTheExactNameOnce) {
  StoreHarness world;
  Store& store = world.start();
  store.setProtectedPatterns({"limactl", "Node"});
  const Proc node = makeProc(1, "s", false, 60, 0, "/usr/bin/node server.js");
  store.protect(node);
  EXPECT_EQ(store.protectedPatterns(), (std::vector<std::string>{"limactl", "Node", "node"}));
  // Created after the first protect, so its count covers only the repeat call.
  Notifications notes(store);
  store.protect(node);
  EXPECT_EQ(store.protectedPatterns().size(), 3u);
  EXPECT_EQ(notes.count, 0);
  EXPECT_EQ(world.defaults.get("protectedPatterns"), json::Value({"limactl", "Node", "node"}));
}

// Patterns contained in the command, ignoring case, are removed: the lower-case pattern and the
// upper-case "LIMA" both go. The empty pattern stays, although every text contains it, and the
// rest keep their order.
TEST(StoreSettings, UnprotectRemovesEveryContainedPatternAndKeepsTheRestInOrder) {
  StoreHarness world;
  Store& store = world.start();
  store.setProtectedPatterns({"docker", "limactl", "", "LIMA", "colima"});
  store.unprotect(makeProc(1, "s", false, 60, 0, "limactl hostagent"));
  EXPECT_EQ(store.protectedPatterns(), (std::vector<std::string>{"docker", "", "colima"}));
  Notifications notes(store);
  // No pattern is contained in this command, yet the list is still assigned and written, so
  // observers are told once.
  store.unprotect(makeProc(1, "s", false, 60, 0, "python"));
  EXPECT_EQ(notes.count, 1) << "assigned and written even when nothing goes";
}

TEST(StoreSettings, DerivedProcessValues) {
  StoreHarness world;
  // Only pid 30 has the flag set, and it is the one left out of the counts. The memory total sums
  // the fifth argument of the other three: 100 + 50 + 7 = 157.
  world.procs = {makeProc(10, "a", false, 600, 100, "limactl start"), makeProc(11, "a", false, 500, 50),
                 makeProc(20, "b", false, 400, 7), makeProc(30, "c", true, 300, 1000)};
  Store& store = world.start();
  world.executor.drain();
  EXPECT_EQ(store.orphanCount(), 3);
  EXPECT_EQ(store.orphanMemory(), 157u);
  std::vector<std::int32_t> killable;
  for (const Proc& proc : store.killableOrphans()) killable.push_back(proc.pid);
  // Pid 10 is an orphan but is not killable, because its command contains the default protected
  // pattern.
  EXPECT_EQ(killable, (std::vector<std::int32_t>{11, 20}));
}

// The limit is 30 min, which is 1800 s. A session exactly at 1800 s is idle, while one at 1799 s
// is not. A session without a status time is never idle, even when its status is idle.
TEST(StoreSettings, IdleSessionsAtTheLimitAndNotWithoutAStatusTime) {
  StoreHarness world;
  const TimeStamp now = world.time.now();
  RunningSession unknownTime = makeSession(4, "d", std::nullopt, now);
  // An idle status with no time: it shows the time is required, not just the status.
  unknownTime.status = RunningSession::Status::idle();
  world.running = {makeSession(1, "a", 1799, now), makeSession(2, "b", 1800, now), makeSession(3, "c", std::nullopt, now),
                   unknownTime};
  world.defaults.set("idleLimitMinutes", 30);
  Store& store = world.start();
  world.executor.drain();
  ASSERT_EQ(store.idleSessions().size(), 1u);
  EXPECT_EQ(store.idleSessions().front().process.pid, 2);
  // idleSessions is worked out against the current clock, so one more second brings the 1799 s
  // session to the limit without a new scan.
  world.time.advance(1s);
  EXPECT_EQ(store.idleSessions().size(), 2u);
}

// Every worktree is listed, whether busy, uncommitted or unmeasured. Caches are listed only at or
// above the 104857600-byte floor, so the unmeasured cache and the one a byte below are hidden. The
// removable total counts 7 + 11 + 104857600: the uncommitted worktree, the scratch item and the
// listed cache. It leaves out the busy worktree, the unmeasured items and the hidden cache.
TEST(StoreSettings, DiskSectionsAndRemovableTotal) {
  StoreHarness world;
  DiskItem busy = makeItem("w-busy", DiskItem::Kind::worktree, 5);
  busy.state = DiskItem::State::busy("in use");
  DiskItem uncommitted = makeItem("w-changed", DiskItem::Kind::worktree, 7);
  uncommitted.state = DiskItem::State::uncommitted();
  const std::vector<DiskItem> stored = {
      makeItem("w-new", DiskItem::Kind::worktree), busy, uncommitted,
      makeItem("s", DiskItem::Kind::scratch, 11),
      makeItem("c-at-floor", DiskItem::Kind::cache, 104857600),
      makeItem("c-below", DiskItem::Kind::cache, 104857599),
      makeItem("c-unmeasured", DiskItem::Kind::cache)};
  // The saved list goes in through the same encoder the store uses, and value() assumes the
  // encoding succeeded.
  world.defaults.set("diskItems", encodeDiskItems(stored).value());
  Store& store = world.start();
  // At start the store shows the saved list as it was stored, without scanning first.
  EXPECT_EQ(store.disk(), stored) << "the saved list, as stored";
  EXPECT_EQ(store.diskListed(DiskItem::Kind::worktree).size(), 3u);
  ASSERT_EQ(store.diskListed(DiskItem::Kind::cache).size(), 1u);
  EXPECT_EQ(store.diskListed(DiskItem::Kind::cache).front().id, "c-at-floor");
  EXPECT_EQ(store.diskRemovable(), 7u + 11u + 104857600u);
}

// When nothing usable is saved (absent, an empty array or a non-list), the first disk scan starts
// at exactly 15 s: not at 14 s, but at 15 s. A non-empty saved list holds the scan back even at 60
// s.
TEST(StoreSettings, FirstDiskReadComes15SecondsAfterStartWhenNothingIsSaved) {
  for (const json::Value& saved : {json::Value(), json::Value::array(), json::Value("not a list")}) {
    SCOPED_TRACE(json::dump(saved));
    StoreHarness world;
    if (!saved.is_null()) world.defaults.set("diskItems", saved);
    Store& store = world.start();
    // Draining the start's process scan leaves only the timers to drive what follows.
    world.executor.drain();
    world.time.advance(14s);
    EXPECT_FALSE(store.diskScanning());
    world.time.advance(1s);
    EXPECT_TRUE(store.diskScanning());
  }

  StoreHarness world;
  world.defaults.set("diskItems", encodeDiskItems({makeItem("w", DiskItem::Kind::worktree, 1)}).value());
  Store& store = world.start();
  world.time.advance(60s);
  EXPECT_FALSE(store.diskScanning()) << "a saved list waits for the Disk tab";
}

// A disk scan that finished before the 15 s mark makes the delayed first read do nothing.
TEST(StoreSettings, FirstDiskReadDoesNothingAfterAFinishedScan) {
  StoreHarness world;
  Store& store = world.start();
  store.refreshDisk();
  world.executor.drain();
  ASSERT_TRUE(store.diskRead());
  world.time.advance(15s);
  EXPECT_FALSE(store.diskScanning());
}

// A disk refresh and a kill are still queued when the store stops. Running them and the clock
// afterwards must not act on the gone store or leave any timer running.
TEST(StoreSettings, WorkThatReturnsAfterTheStoreIsGoneDoesNothing) {
  StoreHarness world;
  world.procs = {makeProc(10, "a", false)};
  Store& store = world.start();
  store.refreshDisk();
  store.kill(std::vector<Proc>{world.procs.front()});
  // Stopping before the drain makes every queued job return after the store is gone.
  world.stop();
  world.executor.drain();
  world.time.advance(60s);
  EXPECT_TRUE(world.time.runningTimers().empty());
}

}  // namespace
