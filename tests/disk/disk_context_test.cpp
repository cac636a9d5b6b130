/*
 * Checks `Disk::context`, which turns a scanner `Observation` into the folders in use, the session
 * ids and the project names, along with `Context::uses`, the fixed `Disk::home` and
 * `Disk::scratchRoot`, and `Disk::checkedScratchRoot`. `procIn` and `sessionOf` build `Proc` and
 * `RunningSession` values that fill only the fields these tests read. A context whose look failed
 * counts every path as used. `uses` compares whole path components after resolving links, and it
 * gives up on a path that stops answering.
 */
#include "disk/disk_context.h"

#include "fakes/fake_processes.h"
#include "platform/user.h"
#include "support/stuck_mount.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

namespace {

Proc procIn(std::int32_t pid, std::string cwd, std::string session) {
  Proc proc;
  proc.pid = pid;
  proc.cwd = std::move(cwd);
  proc.sessionID = std::move(session);
  return proc;
}

RunningSession sessionOf(std::int32_t pid, std::string cwd, std::optional<std::string> id) {
  RunningSession session;
  // The session's process carries the id "no-session", which is separate from the session's own
  // optional id.
  session.process = procIn(pid, std::move(cwd), "no-session");
  session.sessionID = std::move(id);
  return session;
}

}  // namespace

TEST(DiskContext, CollectsFoldersSessionsAndProjects) {
  Observation observation;
  observation.procs = {procIn(10, "/w/a", "s1"), procIn(11, "", "no-session"), procIn(12, "/w/a", "s1")};
  observation.sessions = {sessionOf(20, "/w/b", "s2"), sessionOf(21, "", std::nullopt),
                          sessionOf(22, "/w/c", std::nullopt), sessionOf(23, "", std::nullopt)};
  observation.unnamedFolders = {"/home/dev/code/shop", "/w/c"};

  Disk::Context context = Disk::context(observation);

  // Duplicates and order are kept and empty working folders are dropped: the process folders come
  // first, then the session folders, then `unnamedFolders`.
  EXPECT_EQ(context.folders,
            (std::vector<std::string>{"/w/a", "/w/a", "/w/b", "/w/c", "/home/dev/code/shop", "/w/c"}));
  // Process 11 gives "no-session" even though its folder is empty; sessions without an id add
  // nothing.
  EXPECT_EQ(context.sessions, (std::set<std::string>{"s1", "no-session", "s2"}));
  // A project name is the folder with each '/' turned into '-', so "/w/c" gives "-w-c"; the set
  // merges repeats.
  EXPECT_EQ(context.projects, (std::set<std::string>{"-home-dev-code-shop", "-w-c"}));
  EXPECT_EQ(context.failure, std::nullopt);
}

TEST(DiskContext, NamedSessionsNeedNoFurtherLook) {
  Observation observation;
  observation.sessions = {sessionOf(20, "/w/b", "s2")};
  Disk::Context context = Disk::context(observation);
  // A session with its own id adds its folder but no project.
  EXPECT_TRUE(context.projects.empty());
  EXPECT_EQ(context.folders, std::vector<std::string>{"/w/b"});
}

// The open sessions come from the scan's own table: one context reads the process table once.
TEST(DiskContext, ReadsTheProcessTableOnce) {
  FakeProcesses machine;
  // One process is named claude and has no session id; the other is a node process with the
  // session id in its environment.
  machine.processes = {FakeProcess(70, "claude").in("/w/open"),
                       FakeProcess(80, "node").env("CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=s1").in("/w/left")};
  Disk::Context context = Disk::context(Scanner::observe(machine.services()));
  // `tableReads` counts every read of the fake process table, so a second read would show here.
  EXPECT_EQ(machine.tableReads, 1);
  EXPECT_EQ(context.folders, (std::vector<std::string>{"/w/left", "/w/open"}));
  EXPECT_EQ(context.sessions, (std::set<std::string>{"s1"}));
  // The project again follows the '/'-to-'-' rule, applied to "/w/open".
  EXPECT_EQ(context.projects, (std::set<std::string>{"-w-open"}));
}

// A context from a failed look knows nothing of what is in use: every folder counts as used.
TEST(DiskContext, AFailedLookLeavesNothingFree) {
  Observation observation;
  observation.failure = "no file descriptor left";
  const Disk::Context context = Disk::context(observation);
  EXPECT_EQ(context.failure, "no file descriptor left");
  EXPECT_TRUE(context.folders.empty());
  EXPECT_TRUE(context.uses("/anything/at/all"));
}

TEST(DiskContext, UsesComparesWholeComponents) {
  const struct {
    std::vector<std::string> folders;
    std::string path;
    bool used;
  } rows[] = {
      {{"/a/b/c"}, "/a/b/c", true},  {{"/a/b/c"}, "/a/b", true},  {{"/a/b/c"}, "/a/b/c/d", false},
      {{"/a/bc"}, "/a/b", false},    {{}, "/a", false},           {{"/x", "/a/b/c"}, "/a", true},
  };
  for (const auto& row : rows) {
    Disk::Context context;
    context.folders = row.folders;
    EXPECT_EQ(context.uses(row.path), row.used) << row.path;
  }
}

TEST(DiskContext, UsesSeesThroughSymbolicLinks) {
  TempFolder tmp;
  std::filesystem::create_directories(tmp / "real/wt/src");
  std::filesystem::create_directory_symlink(tmp / "real", tmp / "link");
  Disk::Context context;
  context.folders = {tmp / "real/wt/src"};  // the kernel reports working folders resolved
  // Through the link, "link/wt" resolves to "real/wt", which contains the folder in use;
  // "link/other" contains none.
  EXPECT_TRUE(context.uses(tmp / "link/wt"));
  EXPECT_FALSE(context.uses(tmp / "link/other"));
}

// A path that cannot be resolved in time may still be where something works: never taken as free.
TEST(DiskContext, APathThatStoppedAnsweringCountsAsUsed) {
  TempFolder tmp;
  std::filesystem::create_directory(tmp / "stuck");
  StuckMount mount(tmp / "stuck");
  // The test is skipped where the stuck mount cannot be set up on this machine.
  if (!mount.failure().empty()) GTEST_SKIP() << mount.failure();
  mount.stopReading();
  Disk::Context context;
  context.folders = {tmp / "elsewhere"};
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(context.uses(tmp / "stuck/wt"));
  // The time bound checks that `uses` gives up on the stuck path instead of hanging.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

TEST(DiskContext, FixedFolders) {
  EXPECT_EQ(Disk::home(), platform::homeFolder());
  // For example, user id 1000 gives "/tmp/claude-1000".
  EXPECT_EQ(Disk::scratchRoot(), "/tmp/claude-" + std::to_string(platform::userId()));
  // Equal addresses show that `home()` returns a reference to a single stored value.
  EXPECT_EQ(&Disk::home(), &Disk::home());
}

TEST(DiskContext, ScratchRootOnlyWhenPrivate) {
  TempFolder tmp;
  const std::uint32_t me = platform::userId();
  auto folder = [&](const std::string& name, std::filesystem::perms perms) {
    std::filesystem::create_directory(tmp / name);
    std::filesystem::permissions(tmp / name, perms);
    return tmp / name;
  };
  using P = std::filesystem::perms;
  const std::string good = folder("good", P::owner_all);
  EXPECT_EQ(Disk::checkedScratchRoot(good, me), good);
  // Group read and others' execute are tolerated; only write access for group or others makes the
  // folder refused.
  EXPECT_EQ(Disk::checkedScratchRoot(folder("readable", P::owner_all | P::group_read | P::others_exec), me),
            tmp / "readable");
  EXPECT_FALSE(Disk::checkedScratchRoot(folder("group", P::owner_all | P::group_write), me));
  EXPECT_FALSE(Disk::checkedScratchRoot(folder("others", P::owner_all | P::others_write), me));
  // The folder must be owned by the given user id.
  EXPECT_FALSE(Disk::checkedScratchRoot(good, me + 1));
  EXPECT_FALSE(Disk::checkedScratchRoot(tmp / "missing", me));
  std::filesystem::create_directory_symlink(good, tmp / "link");
  // A link to a good folder is refused, as are a missing path and a plain file.
  EXPECT_FALSE(Disk::checkedScratchRoot(tmp / "link", me));
  writeFile(tmp / "file", "x");
  EXPECT_FALSE(Disk::checkedScratchRoot(tmp / "file", me));
}
