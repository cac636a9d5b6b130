// Attribution of processes to sessions on one fake process tree: each rule is a row.
#include "discovery/scanner.h"

#include "fakes/fake_processes.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <tuple>

namespace {

const std::string kA = "aaaaaaaa-0000-4000-8000-00000000000a";
const std::string kB = "bbbbbbbb-0000-4000-8000-00000000000b";
const std::string kC = "cccccccc-0000-4000-8000-00000000000c";
const std::string kD = "dddddddd-0000-4000-8000-00000000000d";
const std::string kE = "eeeeeeee-0000-4000-8000-00000000000e";
const std::string kF = "ffffffff-0000-4000-8000-00000000000f";

std::string marked(const std::string& rest) { return "TERM=xterm CLAUDECODE=1 " + rest; }
std::string task(const std::string& session) {
  return "/tmp/claude-501/-home-dev-shop/" + session + "/tasks/b1x2.output";
}

using Owned = std::tuple<std::int32_t, std::string, bool>;

class AttributionTest : public ::testing::Test {
 protected:
  TempFolder home;
  FakeProcesses fake;

  void SetUp() override {
    fake.home = home.path();
    fake.frontPid = 99;
    // The record of 200 gives its start as a date with the day unpadded; 205's record is stale.
    writeFile(home / ".claude/sessions/200.json",
              R"({"sessionId":")" + kA + R"(","procStart":"Mon Mar 4 09:05:01 2024"})");
    writeFile(home / ".claude/sessions/205.json",
              R"({"sessionId":")" + kF + R"(","procStart":"Sun Mar  3 07:00:00 2024"})");
    fake.watched[260] = {kA, 200};
    fake.watched[262] = {kF, 998};
    fake.processes = {
        FakeProcess(1, "systemd").parent(0).other(),
        // Our own process, its child and the front process it works for carry the marker when run
        // from a session: never listed.
        FakeProcess(99, "tavlin").env(marked("CLAUDE_CODE_SESSION_ID=" + kA)),
        FakeProcess(100, "tavlin").parent(99).env(marked("CLAUDE_CODE_SESSION_ID=" + kA)),
        FakeProcess(101, "git").parent(100).env(marked("")),
        FakeProcess(270, "sleep").parent(100),
        FakeProcess(200, "claude").started(30100).env(marked("CLAUDE_CODE_SESSION_ID=" + kA)),
        FakeProcess(205, "claude").env("TERM=x"),
        // The environment names the session; alive through CLAUDE_PID or a claude ancestor.
        FakeProcess(210, "node").env(marked("CLAUDE_CODE_SESSION_ID=" + kA + " CLAUDE_PID=200")),
        FakeProcess(211, "node").parent(200).env(marked("CLAUDE_CODE_SESSION_ID=" + kA)),
        FakeProcess(212, "node").env(marked("CLAUDE_CODE_SESSION_ID=" + kB + " CLAUDE_PID=999")),
        FakeProcess(213, "python3").env(marked("")),
        FakeProcess(214, "node").env("CLAUDECODE=0 MY_CLAUDE_PID=200"),
        // An inner claude without a record inherits the session of the claude above it.
        FakeProcess(220, "claude").parent(211),
        FakeProcess(221, "sleep").parent(220),
        FakeProcess(222, "sleep").parent(200).group(200),
        FakeProcess(223, "sleep").parent(200),
        // Hidden shells above an attributed child take its owner, up to a visible one.
        FakeProcess(228, "bash").env("TERM=x"),
        FakeProcess(229, "bash").parent(228),
        FakeProcess(230, "bash").parent(229),
        FakeProcess(231, "node").parent(230).env(marked("CLAUDE_CODE_SESSION_ID=" + kC)),
        // A visible child under another user's process takes its grandparent's owner.
        FakeProcess(240, "node").env(marked("CLAUDE_CODE_SESSION_ID=" + kD)),
        FakeProcess(241, "sudo").parent(240).other(),
        FakeProcess(242, "make").parent(241).env("TERM=x"),
        // Background-task output files.
        FakeProcess(250, "node").env("TERM=x").writes(task(kE)),
        FakeProcess(251, "node").writes("/dev/null", task(kA)),
        // Command groups the watcher recorded.
        FakeProcess(260, "zsh"),
        FakeProcess(261, "node").parent(260).group(260),
        FakeProcess(262, "node"),
        FakeProcess(263, "node").group(260).env("TERM=x"),
        FakeProcess(280, "sleep"),
    };
  }

  std::vector<Owned> owners() {
    std::vector<Owned> result;
    for (const Proc& proc : Scanner::scan(fake.services()))
      result.emplace_back(proc.pid, proc.sessionID, proc.sessionAlive);
    return result;
  }
};

TEST_F(AttributionTest, EveryRuleOnOneTree) {
  std::vector<Owned> expected = {
      // environment, in listing order
      {210, kA, true}, {211, kA, true}, {212, kB, false}, {213, "no-session", false},
      {231, kC, false}, {240, kD, false},
      // output files: alive only while a claude process has the session
      {250, kE, false}, {251, kA, true},
      // the watcher's command groups, hidden processes only
      {260, kA, true}, {261, kA, true}, {262, kF, false},
      // up pass, then down pass
      {230, kC, false}, {229, kC, false},
      {221, kA, true}, {223, kA, true}, {242, kD, false},
  };
  EXPECT_EQ(owners(), expected);
}

// What each environment said goes with the process, for the kill to read again and compare.
TEST_F(AttributionTest, EachProcessCarriesWhatItsEnvironmentSaid) {
  std::map<std::int32_t, std::optional<Proc::Markers>> said;
  for (const Proc& proc : Scanner::scan(fake.services())) said[proc.pid] = proc.markers;
  EXPECT_EQ(said[210], (Proc::Markers{false, true, kA, 200}));
  EXPECT_EQ(said[213], (Proc::Markers{false, true, std::nullopt, std::nullopt}));
  EXPECT_EQ(said[250], (Proc::Markers{false, false, std::nullopt, std::nullopt}));
  EXPECT_EQ(said[260], (Proc::Markers{true, false, std::nullopt, std::nullopt}));
}

// A claude that ended and that its parent never reaps stays in the table as a zombie under its name.
TEST_F(AttributionTest, AZombieRunsNothingAndIsNeverListed) {
  writeFile(home / ".claude/sessions/300.json",
            R"({"sessionId":")" + kB + R"(","procStart":"Mon Mar 4 09:05:01 2024"})");
  fake.watched[330] = {kB, 300};
  fake.processes = {
      FakeProcess(1, "systemd").parent(0).other(),
      FakeProcess(300, "claude").started(30100).zombie(),
      // Its children: one names it, one was its child when the table was read.
      FakeProcess(310, "node").env(marked("CLAUDE_CODE_SESSION_ID=" + kB + " CLAUDE_PID=300")),
      FakeProcess(311, "node").parent(300).env(marked("CLAUDE_CODE_SESSION_ID=" + kB)),
      // Zombies that a fallback would reach: in a watched group, below an attributed process.
      FakeProcess(330, "sh").zombie(),
      FakeProcess(331, "node").parent(310).zombie(),
  };
  EXPECT_EQ(owners(), (std::vector<Owned>{{310, kB, false}, {311, kB, false}}));
  EXPECT_TRUE(fake.lastWatch.empty());
}

// A claude that starts after the pass over the table went past its pid, or that the pass read
// between its fork and its exec, and what it started meanwhile, read after it.
TEST_F(AttributionTest, ASessionThatStartsDuringTheScanIsNoLeftover) {
  const FakeProcess claude = FakeProcess(200, "claude").age(60);
  writeFile(home / ".claude/sessions/200.json", R"({"sessionId":")" + kA + R"(","procStart":")" +
                                                    std::to_string(FakeProcesses::startTicks(claude)) + "\"}");
  fake.processes = {
      FakeProcess(1, "systemd").parent(0).other(),
      claude,
      FakeProcess(400, "claude").startsDuringScan(),
      FakeProcess(401, "claude").startsDuringScan().env(marked("CLAUDE_CODE_SESSION_ID=" + kA)),
      FakeProcess(402, "claude").execsDuringScan("zsh"),
      // The claude started after the process: its pid was an earlier claude's.
      FakeProcess(405, "claude").execsDuringScan("zsh").started(9000),
      FakeProcess(410, "node").parent(400).env(marked("CLAUDE_CODE_SESSION_ID=" + kC + " CLAUDE_PID=400")),
      // Through the claude its environment names, or through its parent, as they are now.
      FakeProcess(411, "node").env(marked("CLAUDE_CODE_SESSION_ID=" + kB + " CLAUDE_PID=402")),
      FakeProcess(412, "node").parent(402).env(marked("CLAUDE_CODE_SESSION_ID=" + kB)),
      FakeProcess(413, "node").parent(400).env(marked("CLAUDE_CODE_SESSION_ID=" + kC)),
      FakeProcess(415, "node").started(5000).env(marked("CLAUDE_CODE_SESSION_ID=" + kD + " CLAUDE_PID=405")),
      // Carries the session of the running claude 200, younger than it, but its own claude is gone
      // and no claude is above it.
      FakeProcess(420, "node").age(30).env(marked("CLAUDE_CODE_SESSION_ID=" + kA + " CLAUDE_PID=999")),
      FakeProcess(421, "node").age(120).env(marked("CLAUDE_CODE_SESSION_ID=" + kA + " CLAUDE_PID=998")),
      FakeProcess(430, "node").env(marked("CLAUDE_CODE_SESSION_ID=" + kD + " CLAUDE_PID=403")),
  };
  EXPECT_EQ(owners(), (std::vector<Owned>{{410, kC, true},
                                          {411, kB, true},
                                          {412, kB, true},
                                          {413, kC, true},
                                          {415, kD, false},
                                          {420, kA, false},
                                          {421, kA, false},
                                          {430, kD, false}}));
}

// A resumed session's claude carries the session ID of the run whose leftovers still go on: a
// worker of those leftovers that restarted since is as much a leftover as its parent.
TEST_F(AttributionTest, AWorkerRestartedAfterItsSessionResumedStaysALeftover) {
  const std::string oldRun = marked("CLAUDE_CODE_SESSION_ID=" + kA + " CLAUDE_PID=998");
  fake.processes = {
      FakeProcess(1, "systemd").parent(0).other(),
      FakeProcess(200, "claude").age(600),
      FakeProcess(500, "node").age(1200).env(oldRun),
      FakeProcess(501, "node").parent(500).age(60).env(oldRun),
  };
  EXPECT_EQ(owners(), (std::vector<Owned>{{500, kA, false}, {501, kA, false}}));
}

TEST_F(AttributionTest, HandsTheClaudeSessionsToTheWatcher) {
  owners();
  EXPECT_EQ(fake.settles, 1);
  EXPECT_EQ(fake.lastSettleGroups, fake.processes.size());
  std::map<std::int32_t, std::string> sessions{{200, kA}, {220, kA}};
  EXPECT_EQ(fake.lastWatch, sessions);
}

// One pass over the table, the environment only of what can carry the marks; command lines of the
// marked processes in the pass, of the others once attributed; ports of the attributed ones only.
TEST_F(AttributionTest, ReadsTheTableOnceAndEachEnvironmentAtMostOnce) {
  fake.processes.push_back(FakeProcess(290, "node").zombie());
  owners();
  EXPECT_EQ(fake.tableReads, 1);
  // Not our own process (100), the front process (99) or our child (101, 270), no claude (200, 205, 220), no other user's
  // (1), no zombie (290).
  std::vector<std::int32_t> expected = {210, 211, 212, 213, 214, 221, 222, 223, 228, 229, 230,
                                        231, 240, 242, 250, 251, 260, 261, 262, 263, 280};
  std::vector<std::int32_t> read = fake.environmentsRead;
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, expected);
  const std::vector<std::int32_t> found = {210, 211, 212, 213, 231, 240, 250, 251, 260, 261, 262,
                                           230, 229, 221, 223, 242};
  EXPECT_EQ(fake.commandLinesRead, std::vector<std::int32_t>(found.begin() + 6, found.end()));
  EXPECT_EQ(fake.listeningReads, 1);
  EXPECT_EQ(fake.descriptorsFollowed, found);
}

// A process that ends, or whose pid another process takes, before its command line is read.
TEST_F(AttributionTest, AProcessGoneBeforeItsCommandIsReadShowsNone) {
  // After the pass, the pid of 301 holds a later process.
  struct Replaced : FakeProcesses {
    std::optional<platform::ProcessRow> processRow(std::int32_t pid) override {
      std::optional<platform::ProcessRow> row = FakeProcesses::processRow(pid);
      if (row && pid == 301) ++row->startTicks;
      return row;
    }
  } machine;
  machine.home = fake.home;
  machine.frontPid = fake.frontPid;
  machine.processes = {FakeProcess(300, "node").runs("node server.js").writes(task(kA)),
                       FakeProcess(301, "node").runs("node worker.js").writes(task(kA))};
  auto procs = Scanner::scan(machine.services());
  ASSERT_EQ(procs.size(), 2u);
  EXPECT_EQ(procs[0].command, "node server.js");
  EXPECT_EQ(procs[1].command, "?");
}

// A marked process that ends while the pass reads it (after its environment, before its row was
// whole) is not listed: there is nothing left of it to show or to kill.
TEST_F(AttributionTest, AProcessThatEndsDuringThePassIsNotListed) {
  fake.processes = {FakeProcess(300, "node").runs("node server.js").env(marked("CLAUDE_CODE_SESSION_ID=" + kA)),
                    FakeProcess(301, "node").runs("node worker.js").env(marked("CLAUDE_CODE_SESSION_ID=" + kA)).endsDuringScan()};
  auto procs = Scanner::scan(fake.services());
  ASSERT_EQ(procs.size(), 1u);
  EXPECT_EQ(procs[0].pid, 300);
}

// Without the table nothing is listed, and the watcher keeps its records: a saved command group
// must not look dead because the table could not be read.
TEST_F(AttributionTest, AnUnreadableTableListsNothingAndLeavesTheWatcherAlone) {
  fake.tableUnreadable = true;
  EXPECT_TRUE(owners().empty());
  EXPECT_EQ(fake.settles, 0);
  EXPECT_EQ(fake.watches, 0);
  EXPECT_EQ(fake.listeningReads, 0);
  EXPECT_TRUE(fake.descriptorsFollowed.empty());
}

// Environments that cannot be read leave only the fallbacks, with the watcher told as usual.
TEST_F(AttributionTest, HiddenEnvironmentsLeaveTheFallbacks) {
  fake.environmentsHidden = true;
  std::vector<Owned> expected = {{250, kE, false}, {251, kA, true}, {260, kA, true}, {261, kA, true},
                                 {262, kF, false}, {263, kA, true}, {211, kA, true}, {221, kA, true},
                                 {223, kA, true}};
  EXPECT_EQ(owners(), expected);
  EXPECT_EQ(fake.settles, 1);
  EXPECT_EQ(fake.watches, 1);
}

TEST_F(AttributionTest, NothingAttributedAsksForNoPorts) {
  fake.processes = {FakeProcess(1, "systemd").parent(0),
                    FakeProcess(300, "sleep").env("TERM=x")};
  EXPECT_TRUE(owners().empty());
  EXPECT_EQ(fake.listeningReads, 0);
  EXPECT_TRUE(fake.descriptorsFollowed.empty());
}

}  // namespace
