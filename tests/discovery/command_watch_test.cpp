/*
 * Checks CommandWatch. It records which process groups a watched claude process started, and for
 * which session, and keeps each record only while the group lives. watch names the processes to
 * follow. runQueued and noteAll do the noting by hand, or a thread does it when polling. settle
 * takes each live pid's group and age, then drops groups, picks witnesses and, at the first
 * settle, brings back stored records. The fixture swaps the process table and clock for a fake
 * table, and keeps defaults in a fresh temporary file. commandGroups turns records into JSON and
 * back.
 */
#include "discovery/command_watch.h"

#include "common/json.h"
#include "discovery/command_groups.h"
#include "support/file_checks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <limits>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using Command = CommandWatch::Command;

// A fixed start for the fake clock, so expected times are exact.
constexpr double kNow = 1'700'000'000.0;

// A fake process table: children of each pid and the group of each pid, with a settable clock.
struct Table {
  // Each pid's child pids as listChildren would report them.
  std::map<std::int32_t, std::vector<std::int32_t>> children;
  // Each pid's process group; a pid missing here has no group.
  std::map<std::int32_t, std::int32_t> groups;
  double now = kNow;
};

class CommandWatchTest : public testing::Test {
 protected:
  // keeps: saves its records, as the application's does.
  std::unique_ptr<CommandWatch> makeWatch(bool polls = false, bool keeps = false) {
    CommandWatch::Services services;
    services.defaults = &defaults;
    services.keeps = keeps;
    // The clock reads the table, so a test moves time by assigning table.now.
    services.now = [this] { return table.now; };
    services.childPids = [this](std::int32_t pid) {
      const auto found = table.children.find(pid);
      // An unknown pid has no children.
      return found == table.children.end() ? std::vector<std::int32_t>{} : found->second;
    };
    services.processGroup = [this](std::int32_t pid) -> std::optional<std::int32_t> {
      const auto found = table.groups.find(pid);
      if (found == table.groups.end()) return std::nullopt;
      return found->second;
    };
    services.polls = polls;
    return std::make_unique<CommandWatch>(services);
  }

  // claude 100 of the session, watched, has noted its child 200 that leads group 200.
  std::unique_ptr<CommandWatch> watchingGroup200(const std::string& session, bool keeps = false) {
    // Child 200 leads its own group, the case the watch records.
    table.children = {{100, {200}}};
    table.groups = {{200, 200}};
    auto watch = makeWatch(false, keeps);
    watch->watch({{100, session}});
    watch->runQueued();
    return watch;
  }

  static std::optional<Command> commandOf(CommandWatch& watch, std::int32_t group) { return watch.command(group); }

  void store(const CommandWatch::Commands& commands) {
    // The test fails if set returns anything true, as on a failed write.
    ASSERT_FALSE(defaults.set(commandGroups::kKey, *commandGroups::encode(commands)));
  }

  TempFolder folder;
  platform::Defaults defaults{folder / "defaults.json"};
  Table table;
};

TEST_F(CommandWatchTest, RecordsOnlyChildrenThatLeadTheirOwnGroupAndTheFirstClaimWins) {
  // 200 leads its own group. 201 belongs to group 100, so it is not recorded. The pids 0 and -3
  // never name a group. 300 later also claims 200.
  table.children = {{100, {200, 201, 0, -3}}, {300, {200, 202}}};
  table.groups = {{200, 200}, {201, 100}, {202, 202}};
  auto watch = makeWatch();
  watch->watch({{100, "first"}});
  watch->runQueued();
  // A fresh record has no witness yet (0, 0) and is noted at the current time.
  EXPECT_EQ(commandOf(*watch, 200), (Command{"first", 100, 0, 0, kNow}));
  EXPECT_FALSE(commandOf(*watch, 201));

  table.now += 5;
  watch->watch({{100, "first"}, {300, "second"}});
  watch->runQueued();
  watch->noteAll();
  // 300's later claim on 200 is ignored and keeps the first record's session and time.
  EXPECT_EQ(commandOf(*watch, 200), (Command{"first", 100, 0, 0, kNow}));
  EXPECT_EQ(commandOf(*watch, 202), (Command{"second", 300, 0, 0, kNow + 5}));
}

TEST_F(CommandWatchTest, UnwatchedProcessIsNoLongerNotedAndIsListedAgainAtOnceWhenItReturns) {
  auto watch = makeWatch();
  watch->watch({{100, "s"}});
  watch->runQueued();
  // Watching an empty set stops following 100. Children that appear afterwards are not noted.
  watch->watch({});
  table.children = {{100, {200}}};
  table.groups = {{200, 200}};
  watch->runQueued();
  watch->noteAll();
  EXPECT_FALSE(commandOf(*watch, 200));

  watch->watch({{100, "s"}});
  watch->runQueued();
  EXPECT_TRUE(commandOf(*watch, 200));
}

TEST_F(CommandWatchTest, ThreadNotesAWatchedProcessAtOnce) {
  table.children = {{100, {200}}};
  table.groups = {{200, 200}};
  auto watch = makeWatch(true);
  watch->watch({{100, "s"}});
  // Polls every 5 ms for up to 2 s until the thread has noted the group.
  for (int i = 0; i < 400 && !commandOf(*watch, 200); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(commandOf(*watch, 200), (Command{"s", 100, 0, 0, kNow}));
}

TEST_F(CommandWatchTest, StoredRecordReturnsOnlyWhenItsWitnessIsProvablyTheSameProcess) {
  struct Case {
    const char* name;
    std::int32_t witness;
    double started;  // the stored witnessStarted; the witness (pid 501, age 100) started kNow - 100
    std::int32_t witnessGroup;
    bool readmitted;
  };
  // A stored start within 3 s of now minus the witness's age counts as the same process. At 4 s
  // the pid is taken as reused.
  const Case cases[] = {
      {"same start", 501, kNow - 100, 500, true},
      {"3 s off", 501, kNow - 103, 500, true},
      {"3 s off the other way", 501, kNow - 97, 500, true},
      {"4 s off: a reused pid", 501, kNow - 104, 500, false},
      {"witness moved to another group", 501, kNow - 100, 600, false},
      {"witness gone", 502, kNow - 100, 500, false},
      {"no witness yet", 0, kNow - 100, 500, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    // The record was noted an hour before kNow.
    const Command stored{"s", 100, test.witness, test.started, kNow - 3600};
    store({{500, stored}});
    auto watch = makeWatch();
    // Group 500 also has member 900, so it is alive whether or not the witness matches.
    watch->settle({{501, test.witnessGroup}, {900, 500}}, {{501, 100}, {900, 5}});
    EXPECT_EQ(commandOf(*watch, 500).has_value(), test.readmitted);
    if (test.readmitted) {
      EXPECT_EQ(commandOf(*watch, 500)->claude, 100);
    }
  }
}

TEST_F(CommandWatchTest, StoredRecordsAreConsultedOnlyAtTheFirstSettle) {
  store({{500, Command{"s", 100, 501, kNow - 100, kNow - 3600}}});
  auto watch = makeWatch();
  // The empty first settle already used up the stored records, so the second settle cannot bring
  // them back.
  watch->settle({}, {});
  watch->settle({{501, 500}}, {{501, 100}});
  EXPECT_FALSE(commandOf(*watch, 500));
}

TEST_F(CommandWatchTest, NotedRecordIsAlreadyInForceAndBeatsTheStoredOne) {
  store({{200, Command{"stored", 7, 200, kNow - 100, kNow - 3600}}});
  auto watch = watchingGroup200("noted");
  // The stored record names claude 7, but the noted record from this run stays.
  watch->settle({{200, 200}}, {{200, 100}});
  EXPECT_EQ(commandOf(*watch, 200)->session, "noted");
}

TEST_F(CommandWatchTest, GroupWithoutMembersGoesWhenItIsSixtySecondsOld) {
  table.children = {{100, {200, 300, 400}}};
  table.groups = {{200, 200}, {300, 300}, {400, 400}};
  auto watch = makeWatch();
  watch->watch({{100, "s"}});
  // The three groups are noted at kNow - 59, so they are 59 s old at kNow and 60 s old at kNow +
  // 1.
  table.now = kNow - 59;
  watch->noteAll();  // records 200, 300 and 400 59 s before kNow
  table.now = kNow;
  // 400 has a member; 300 is not the user's (no age), so it counts as without members.
  watch->settle({{400, 400}, {300, 300}}, {{400, 10}});
  EXPECT_TRUE(commandOf(*watch, 200));
  EXPECT_TRUE(commandOf(*watch, 300));
  table.now = kNow + 1;
  // At 60 s, groups 200 and 300, which have no member with an age, are dropped. 400 stays because
  // a member has an age.
  watch->settle({{400, 400}}, {{400, 11}});
  EXPECT_FALSE(commandOf(*watch, 200));
  EXPECT_FALSE(commandOf(*watch, 300));
  EXPECT_TRUE(commandOf(*watch, 400));
}

TEST_F(CommandWatchTest, WitnessFollowsTheLowestLiveMember) {
  auto watch = watchingGroup200("s");

  // The witness is the lowest member with an age. 150 has none, so 200 is picked and its start is
  // kNow - 30.
  watch->settle({{200, 200}, {250, 200}, {150, 200}}, {{200, 30}, {250, 20}});
  EXPECT_EQ(commandOf(*watch, 200)->witness, 200);  // 150 is not the user's
  EXPECT_EQ(commandOf(*watch, 200)->witnessStarted, kNow - 30);

  // At kNow + 10 an age of 39 gives kNow - 29. That is within the tolerance, so the stored start
  // stays.
  table.now = kNow + 10;  // same witness, its age read a second short: the start stays
  watch->settle({{200, 200}, {250, 200}}, {{200, 39}, {250, 30}});
  EXPECT_EQ(commandOf(*watch, 200)->witnessStarted, kNow - 30);

  // Once the leader is gone, 250 becomes the witness. It is 30 s old at kNow + 10, so it started
  // at kNow - 20. The noted time stays at kNow.
  watch->settle({{250, 200}}, {{250, 30}});  // the leader exited
  EXPECT_EQ(commandOf(*watch, 200), (Command{"s", 100, 250, kNow - 20, kNow}));
}

TEST_F(CommandWatchTest, WritesOnlyWhenKeepingAndReadsItsOwnRecordsBack) {
  auto reading = watchingGroup200("s");
  reading->settle({{200, 200}}, {{200, 30}});
  EXPECT_FALSE(defaults.get(commandGroups::kKey));

  auto watch = watchingGroup200("s", true);
  watch->settle({{200, 200}}, {{200, 30}});
  ASSERT_TRUE(defaults.get(commandGroups::kKey));

  table.now = kNow + 2;
  auto restarted = makeWatch();
  // At kNow + 2 an age of 32 gives kNow - 30 again, so the stored record is read back whole.
  restarted->settle({{200, 200}}, {{200, 32}});
  EXPECT_EQ(commandOf(*restarted, 200), (Command{"s", 100, 200, kNow - 30, kNow}));
}

TEST_F(CommandWatchTest, UnchangedRecordsAreNotWrittenAgain) {
  table.children = {{100, {200, 300, 400}}};
  table.groups = {{200, 200}, {300, 300}, {400, 400}};
  auto watch = makeWatch(false, true);
  watch->watch({{100, "s"}});
  watch->runQueued();
  const CommandWatch::Groups groups = {{200, 200}, {300, 300}, {400, 400}};
  watch->settle(groups, {{200, 30}, {300, 31}, {400, 32}});
  // A second name for the file as written: a rewrite puts a new file under the first name only.
  const std::string written = folder / "written";
  // A hard link keeps the written file's inode under a second name, so any rewrite shows as a
  // changed inode.
  ASSERT_EQ(::link(defaults.path().c_str(), written.c_str()), 0);

  table.now = kNow + 1;
  watch->settle(groups, {{200, 31}, {300, 32}, {400, 33}});
  // Ages one second older at a clock one second later leave every start unchanged, so nothing is
  // written.
  EXPECT_EQ(inodeOf(defaults.path()), inodeOf(written));
  auto restarted = makeWatch(false, true);
  restarted->settle(groups, {{200, 31}, {300, 32}, {400, 33}});
  EXPECT_EQ(inodeOf(defaults.path()), inodeOf(written)) << "records taken back after a restart";

  // 150 now has an age and is lower than 200, so group 200 gets a new witness and the file is
  // rewritten.
  watch->settle({{150, 200}, {200, 200}, {300, 300}, {400, 400}}, {{150, 5}, {200, 31}, {300, 32}, {400, 33}});
  EXPECT_NE(inodeOf(defaults.path()), inodeOf(written)) << "a new witness is saved";
}

TEST(CommandGroupsForm, RoundTripsAndRejectsEveryOtherShape) {
  // A negative group, an empty session and a claude of -1 must survive the round trip too.
  const CommandWatch::Commands commands = {{200, {"a", 100, 201, 1.5, 2.25}}, {-7, {"", -1, 0, 0, 0}}};
  const auto encoded = commandGroups::encode(commands);
  ASSERT_TRUE(encoded);
  // Goes through JSON text, not just the in-memory value.
  EXPECT_EQ(commandGroups::decode(*json::parse(json::dump(*encoded))), commands);
  // An empty array is valid and decodes to no records, unlike the shapes below.
  EXPECT_EQ(commandGroups::decode(json::Value::array()), CommandWatch::Commands{});
  // Equal records give equal text, whatever order they were made in.
  CommandWatch::Commands reversed;
  for (const std::int32_t group : {300, 200, 100}) reversed[group] = {"a", 1, group, 1.5, 2.25};
  CommandWatch::Commands ordered;
  for (const std::int32_t group : {100, 200, 300}) ordered[group] = {"a", 1, group, 1.5, 2.25};
  // Encoding depends only on the records, not on the order they were inserted.
  EXPECT_EQ(commandGroups::encode(reversed), commandGroups::encode(ordered));

  // Rejected shapes: an object instead of an array, an odd count, a string or fractional group,
  // 2^31 (past int32), a missing field, wrong field types, a trailing malformed pair, and a bare
  // string.
  const char* const others[] = {
      R"({"200":{"session":"a","claude":1,"witness":0,"witnessStarted":0,"noted":0}})",
      R"([200])",
      R"([200,{"session":"a","claude":1,"witness":0,"witnessStarted":0,"noted":0},300])",
      R"(["200",{"session":"a","claude":1,"witness":0,"witnessStarted":0,"noted":0}])",
      R"([2147483648,{"session":"a","claude":1,"witness":0,"witnessStarted":0,"noted":0}])",
      R"([200.5,{"session":"a","claude":1,"witness":0,"witnessStarted":0,"noted":0}])",
      R"([200,{"session":"a","claude":1,"witness":0,"witnessStarted":0}])",
      R"([200,{"session":7,"claude":1,"witness":0,"witnessStarted":0,"noted":0}])",
      R"([200,{"session":"a","claude":1.5,"witness":0,"witnessStarted":0,"noted":0}])",
      R"([200,{"session":"a","claude":1,"witness":0,"witnessStarted":"0","noted":0}])",
      R"([200,{"session":"a","claude":1,"witness":0,"witnessStarted":0,"noted":0},1,[]])",
      R"("text")",
  };
  for (const char* text : others) {
    SCOPED_TRACE(text);
    // Decoding returns no value for each shape, not a partial map.
    EXPECT_FALSE(commandGroups::decode(*json::parse(text)));
  }
}

TEST_F(CommandWatchTest, StoredDataWithOneBadPairLoadsNothing) {
  json::Value stored = *commandGroups::encode({{500, Command{"s", 100, 501, kNow - 100, kNow}}});
  // A bad pair is appended after a good one.
  stored.push_back(600);
  stored.push_back(json::Value{{"session", "t"}});
  ASSERT_FALSE(defaults.set(commandGroups::kKey, stored));
  auto watch = makeWatch();
  watch->settle({{501, 500}}, {{501, 100}});
  // The valid record for 500 is also dropped, because one bad pair makes the whole stored value
  // unreadable.
  EXPECT_FALSE(commandOf(*watch, 500));
}

TEST(CommandGroupsForm, TimeThatJsonCannotHoldEncodesNothing) {
  // JSON has no number for infinity, so the whole encoding gives no value.
  EXPECT_FALSE(commandGroups::encode({{1, {"a", 1, 1, std::numeric_limits<double>::infinity(), 0}}}));
}

}  // namespace
