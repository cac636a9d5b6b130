/*
 * Tests how agent worktrees under .claude/worktrees are found and judged. Each test gets a fresh
 * git repository with one commit in a temporary folder. add() creates worktrees through git,
 * records() names git's record folder for one, and decide() runs Disk::worktree against that
 * repository. Tests then change files, locks, timestamps or records and compare the returned
 * DiskItem's state, detail and fields. The git path is looked up once per suite and shared by
 * every test, which is skipped when none is found.
 */
#include "disk/worktrees.h"

#include "common/shortage.h"
#include "disk/removal.h"
#include "platform/proc_fs.h"

#include "support/child_process.h"
#include "support/git_sandbox.h"
#include "support/stuck_mount.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include <csignal>

namespace {

using State = DiskItem::State;
namespace fs = std::filesystem;

// Keys items by title, so a later item with the same title replaces an earlier one; a size check
// on the result therefore also fails when two items share a title.
std::map<std::string, DiskItem> byTitle(const std::vector<DiskItem>& items) {
  std::map<std::string, DiskItem> found;
  for (const DiskItem& item : items) found[item.title] = item;
  return found;
}

// A negative duration backdates the path and a positive one dates it in the future; both are used
// to steer the age shown in details.
void setTime(const std::string& path, fs::file_time_type::duration fromNow) {
  fs::last_write_time(path, fs::file_time_type::clock::now() + fromNow);
}

// A main repository with one commit (and "*.log" ignored) under a temporary folder; agent worktrees
// are added by git under .claude/worktrees.
class Worktrees : public ::testing::Test {
 protected:
  // Static, so one lookup serves all tests of the suite; SetUp skips each test when it found
  // nothing.
  static void SetUpTestSuite() { git = isolateGit(); }

  void SetUp() override {
    if (!git) GTEST_SKIP() << "git is not installed";
    makeRepository(repo);
  }

  // Static because a second repository is made in one test; an ASSERT failure here returns from
  // this helper only, and callers check HasFailure-free progress by its effects.
  static void makeRepository(const std::string& path) {
    ASSERT_EQ(runGit({"init", "-q", "-b", "main", path}), std::nullopt);
    writeFile(path + "/file.txt", "x\n");
    writeFile(path + "/.gitignore", "*.log\n");
    ASSERT_EQ(runGit({"-C", path, "add", "file.txt", ".gitignore"}), std::nullopt);
    ASSERT_EQ(runGit({"-C", path, "commit", "-q", "-m", "first"}), std::nullopt);
  }

  // Each call creates a new branch with -b, so a branch name may be used once per repository;
  // EXPECT is used since an ASSERT cannot return a value.
  std::string add(const std::string& name, const std::string& branch, const std::string& repository = {}) {
    const std::string in = repository.empty() ? repo : repository;
    const std::string path = in + "/.claude/worktrees/" + name;
    EXPECT_EQ(runGit({"-C", in, "worktree", "add", "-q", "-b", branch, path}), std::nullopt);
    return path;
  }

  std::string records(const std::string& name) { return repo + "/.git/worktrees/" + name; }

  // Always judged against the fixture's own repository, whatever repository the path lies in.
  DiskItem decide(const std::string& path, const Disk::Context& context = {}) {
    return Disk::worktree(path, repo, context, git);
  }

  static inline std::optional<std::string> git;
  TempFolder tmp;
  // Declared after tmp so tmp exists when this initialiser runs.
  const std::string repo = tmp / "repo";
};

}  // namespace

// Ignored files (*.log) leave a worktree removable, while changed or untracked files make it
// uncommitted; a folder git does not know is still listed, as uncommitted.
TEST_F(Worktrees, GitDecidesCleanOrUncommitted) {
  add("clean", "worktree-clean");
  writeFile(add("modified", "worktree-modified") + "/file.txt", "changed\n");
  writeFile(add("untracked", "worktree-untracked") + "/new.txt", "new\n");
  writeFile(add("ignored", "worktree-ignored") + "/debug.log", "noise\n");
  fs::create_directories(repo + "/.claude/worktrees/plain/src");  // no .git: not a worktree

  auto items = byTitle(Disk::worktrees({}, {repo}, git));
  ASSERT_EQ(items.size(), 5u);
  EXPECT_EQ(items["clean"].state, State::removable());
  EXPECT_EQ(items["modified"].state, State::uncommitted());
  EXPECT_EQ(items["untracked"].state, State::uncommitted());
  EXPECT_EQ(items["ignored"].state, State::removable());
  EXPECT_EQ(items["plain"].state, State::uncommitted());
}

// Out of threads and processes, each decision is cut short: that is thrown on to the caller, never
// an abort from a helper that could not start, never a state guessed without git or a probe.
TEST_F(Worktrees, ADecisionCutShortIsThrownOnToTheCaller) {
  add("a", "worktree-a");
  add("b", "worktree-b");
  // The child may read as a user of no account.
  fs::permissions(tmp.path(), fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
  // The lambda's string is what gets compared: "no limit" if threads could not be forbidden,
  // "listed" if the listing ran to its end, otherwise the reason it was cut short.
  const std::optional<std::string> answer = answerOfChild([this] {
    if (!forbidThreads()) return std::string("no limit");
    return cutShort([this] { Disk::worktrees({}, {repo}, git); }).value_or("listed");
  });
  EXPECT_EQ(answer, "no thread could be started");
}

// Order traced: the repositories are walked as given, so "another/c" comes first; within repo,
// ".tavlin-removing-…" sorts before "a" because '.' is below 'a'. ".hidden", the plain file and
// both links are left out, and a repository without worktrees adds nothing.
TEST_F(Worktrees, ItemsAreFoldersInNameOrderPerRepository) {
  const std::string other = tmp / "another";
  makeRepository(other);
  add("b", "worktree-b");
  add("a", "worktree-a");
  add("c", "worktree-c", other);
  add(".hidden", "worktree-hidden");
  // What a removal that did not finish leaves under a private name that carries no name to go
  // back to: listed as it is, never hidden.
  const std::string leftBehind = repo + "/.claude/worktrees/.tavlin-removing-0123456789abcdef";
  fs::create_directories(leftBehind + "/src");
  writeFile(repo + "/.claude/worktrees/notes.txt", "a file\n");
  // A link to a worktree is no worktree: removing it would remove the one it leads to.
  fs::create_directory_symlink(repo + "/.claude/worktrees/a", repo + "/.claude/worktrees/z-link");
  fs::create_symlink(repo + "/file.txt", repo + "/.claude/worktrees/y-file-link");

  std::vector<std::string> ids;
  for (const DiskItem& item : Disk::worktrees({}, {other, repo, tmp / "no-worktrees"}, git)) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{other + "/.claude/worktrees/c", leftBehind, repo + "/.claude/worktrees/a",
                                           repo + "/.claude/worktrees/b"}));
}

TEST_F(Worktrees, ItemFields) {
  const std::string path = add("fix", "worktree-fix");
  DiskItem item = decide(path);
  EXPECT_EQ(item.id, path);
  EXPECT_EQ(item.kind, DiskItem::Kind::worktree);
  EXPECT_EQ(item.title, "fix");
  EXPECT_EQ(item.paths, std::vector<std::string>{path});
  EXPECT_EQ(item.repository, repo);
  EXPECT_FALSE(item.note);
  EXPECT_FALSE(item.bytes);
}

// A context folder inside the worktree makes it busy before git is asked: with no git at all the
// state is still busy, not uncommitted.
TEST_F(Worktrees, BusyWhileSomethingWorksInside) {
  const std::string path = add("busy", "worktree-busy");
  writeFile(path + "/file.txt", "changed\n");
  fs::create_directories(path + "/src");
  fs::create_directory_symlink(repo, tmp / "link");
  const State running = State::busy("A session or a process is running in it");

  Disk::Context context;
  context.folders = {path + "/src"};
  EXPECT_EQ(decide(path, context).state, running);
  EXPECT_EQ(Disk::worktree(path, repo, context, std::nullopt).state, running);
  // The same worktree reached through a link to the repository.
  EXPECT_EQ(Disk::worktree(tmp / "link/.claude/worktrees/busy", tmp / "link", context, git).state, running);

  // A sibling whose path merely starts with the worktree's path is not inside it, so the match is
  // by path component, not string prefix.
  context.folders = {path + "-other"};
  EXPECT_EQ(decide(path, context).state, State::uncommitted());
}

// The lock reason's pid decides: busy only while that pid runs the program named claude, here
// sleep reached through a link of that name; the last "(pid N)" in the reason is the one read.
TEST_F(Worktrees, AgentLocksCountWhileTheAgentRuns) {
  fs::create_symlink("/bin/sleep", tmp / "claude");
  ChildProcess agent({tmp / "claude", "60"});
  ChildProcess other({"/bin/sleep", "60"});
  const std::string path = add("locked", "worktree-locked");
  auto lockedBy = [&](const std::string& reason) {
    writeFile(records("locked") + "/locked", reason);
    return decide(path).state;
  };

  ASSERT_EQ(runGit({"-C", repo, "worktree", "lock", "--reason",
                    "claude agent agent-1 (pid " + std::to_string(agent.pid()) + ")", path}),
            std::nullopt);
  EXPECT_EQ(decide(path).state, State::busy("An agent is working in it"));
  EXPECT_EQ(lockedBy("(pid x) then (pid " + std::to_string(agent.pid()) + ")"),
            State::busy("An agent is working in it"));
  EXPECT_EQ(lockedBy("agent (pid " + std::to_string(other.pid()) + ")"), State::removable());
  // A pid beyond the pid range, no pid, or no pid pattern at all is treated as a lock of unknown
  // purpose, which keeps the worktree busy.
  EXPECT_EQ(lockedBy("agent (pid 99999999999)"), State::busy("Locked in git"));
  EXPECT_EQ(lockedBy(""), State::busy("Locked in git"));
  EXPECT_EQ(lockedBy("moved to a USB disk"), State::busy("Locked in git"));

  // A process that ended and was reaped no longer holds the lock.
  ChildProcess ended({"/bin/true"});
  ASSERT_TRUE(ended.waitForEnd(std::chrono::seconds(5)));
  EXPECT_EQ(lockedBy("agent (pid " + std::to_string(ended.pid()) + ")"), State::removable());

  // An agent that ended but was not reaped yet still has its name in the process table.
  ChildProcess unreaped({tmp / "claude", "60"}, /*reapOnRelease=*/true);
  ::kill(unreaped.pid(), SIGKILL);
  // Polls up to 500 times at 10 ms, about five seconds, until the killed agent shows as a zombie,
  // so the check below sees it still in the process table.
  for (int tries = 0; tries < 500; ++tries) {
    auto state = platform::processState(unreaped.pid());
    if (state && state->zombie()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(lockedBy("agent (pid " + std::to_string(unreaped.pid()) + ")"), State::removable());
}

// Missing git, a git path that does not exist and a git that fails all give uncommitted; only a
// git that reads the worktree can make it removable.
TEST_F(Worktrees, UncheckableWorktreesAreUncommitted) {
  const std::string clean = add("clean", "worktree-clean");
  EXPECT_EQ(Disk::worktree(clean, repo, {}, std::nullopt).state, State::uncommitted());
  EXPECT_EQ(Disk::worktree(clean, repo, {}, tmp / "no-git-here").state, State::uncommitted());
  EXPECT_EQ(Disk::worktree(clean, repo, {}, "/bin/false").state, State::uncommitted());
  EXPECT_EQ(decide(clean).state, State::removable());

  // Its record folder pruned: git can no longer read the worktree.
  fs::remove_all(records("clean"));
  EXPECT_EQ(decide(clean).state, State::uncommitted());
}

// Fifty hours shows as "2d", whole days rounded down; the branch is shown only for "feat", whose
// branch is neither its name nor "worktree-" plus its name.
TEST_F(Worktrees, DetailNamesRepositoryBranchAndAge) {
  const std::pair<std::string, std::string> rows[] = {
      {"fix", "worktree-fix"}, {"hot", "hot"}, {"feat", "topic"}};
  for (const auto& [name, branch] : rows) {
    const std::string path = add(name, branch);
    // All three are backdated because the age comes from the newest of the folder, HEAD and index.
    for (const std::string& file : {path, records(name) + "/HEAD", records(name) + "/index"})
      setTime(file, -std::chrono::hours(50));
  }
  EXPECT_EQ(decide(repo + "/.claude/worktrees/fix").detail, "repo  \u00B7  untouched for 2d");
  EXPECT_EQ(decide(repo + "/.claude/worktrees/hot").detail, "repo  \u00B7  untouched for 2d");
  EXPECT_EQ(decide(repo + "/.claude/worktrees/feat").detail, "repo  \u00B7  topic  \u00B7  untouched for 2d");

  // The index alone at three hours wins over the 50-hour folder and HEAD.
  setTime(records("hot") + "/index", -std::chrono::hours(3));
  EXPECT_EQ(decide(repo + "/.claude/worktrees/hot").detail, "repo  \u00B7  untouched for 3h");
  // A time in the future gives an age of 0s rather than a negative one.
  setTime(repo + "/.claude/worktrees/hot", std::chrono::hours(5));
  EXPECT_EQ(decide(repo + "/.claude/worktrees/hot").detail, "repo  \u00B7  untouched for 0s");
}

// git's record of this worktree lies on a mount that stopped answering: the decision still comes,
// and since the record may hold a lock, the worktree stays, at the listing and at the removal.
TEST_F(Worktrees, RecordsThatStopAnsweringMakeItBusy) {
  // Skipped when the mount cannot be made here; once reading stops, anything under it blocks.
  const std::string stuck = tmp / "stuck";
  fs::create_directory(stuck);
  StuckMount mount(stuck);
  if (!mount.failure().empty()) GTEST_SKIP() << mount.failure();
  mount.stopReading();
  const std::string path = repo + "/.claude/worktrees/far";
  writeFile(path + "/.git", "gitdir: " + stuck + "/.git/worktrees/far\n");
  const auto start = std::chrono::steady_clock::now();
  const DiskItem item = decide(path);
  // The decision must arrive within ten seconds although the record folder never answers; with
  // branch and age unreadable, the detail is just the repository name.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(item.state, State::busy("Its files could not be read in time"));
  EXPECT_EQ(item.detail, "repo");

  const Disk::RemovalServices services{{tmp / "home", std::nullopt, nullptr}, {}, {tmp / "Trash", 0, nullptr}, git, {}};
  // Removal refuses with the item's own reason: the worktree's .git stays and no Trash folder is
  // created.
  EXPECT_EQ(Disk::remove(item, {}, services), "Its files could not be read in time");
  EXPECT_TRUE(fs::exists(path + "/.git"));
  EXPECT_FALSE(fs::exists(tmp / "Trash"));
}

// The newest of the worktree folder, HEAD and index wins: HEAD at two hours beats the folder at
// ten, and the record folder's own time, one hour, is ignored.
TEST(LastTouched, LatestOfFolderHeadAndIndex) {
  TempFolder tmp;
  fs::create_directories(tmp / "wt");
  writeFile(tmp / "records/HEAD", "ref: refs/heads/x\n");
  setTime(tmp / "wt", -std::chrono::hours(10));
  setTime(tmp / "records/HEAD", -std::chrono::hours(2));
  setTime(tmp / "records", -std::chrono::hours(1));  // the record folder itself does not count

  // Dereferences the result, so it is used only where a time is expected; duration_cast truncates
  // to whole hours.
  auto hoursAgo = [](std::optional<TimeStamp> time) {
    return std::chrono::duration_cast<std::chrono::hours>(std::chrono::system_clock::now() - *time).count();
  };
  // With no index file, HEAD alone stands for the record folder.
  EXPECT_EQ(hoursAgo(Disk::lastTouched(tmp / "wt", tmp / "records")), 2);  // index missing: skipped
  EXPECT_EQ(hoursAgo(Disk::lastTouched(tmp / "wt", std::nullopt)), 10);
  // When neither path exists there is no time at all.
  EXPECT_FALSE(Disk::lastTouched(tmp / "gone", tmp / "also-gone"));
}

// No lock can be read without a worktree, nor from a plain folder given with its optional fields
// empty.
TEST(Lock, NeedsARecordFolder) {
  EXPECT_FALSE(Disk::lock(std::nullopt));
  TempFolder tmp;
  fs::create_directories(tmp / "plain");
  EXPECT_FALSE(Disk::lock(Worktree{tmp / "plain", "plain", std::nullopt, std::nullopt, false}));
}
