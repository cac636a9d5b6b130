/*
 * Tests reading linked git worktrees: the label a worktree shows, equality and hashing over all
 * its fields, the administrative folder taken from a .git file, and the walk up from a folder to
 * the nearest worktree. Real worktrees come from git in an isolated sandbox, and those tests skip
 * when git is missing. Hand-written .git files cover odd gitdir lines without git. FIFOs stand in
 * for HEAD or .git so that any blocking read shows up as a failed test rather than a hung suite.
 */
#include "discovery/worktree.h"

#include "support/git_sandbox.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <future>
#include <unordered_set>

namespace {

// runGit returns a failure text, or nothing on success; the message names the git subcommand and
// that text.
void git(const std::vector<std::string>& arguments) {
  auto failure = runGit(arguments);
  ASSERT_FALSE(failure) << "git " << arguments.front() << ": " << *failure;
}

// Runs work aside and tells whether it ended within a few seconds. A reader that blocked on the
// FIFO is then released by opening it for writing, again until the work ends, so that a blocking
// read fails the test instead of hanging the suite.
bool finishesPromptly(const std::function<void()>& work, const std::string& fifo) {
  // std::launch::async forces a thread of its own, so wait_for measures real elapsed time rather
  // than running deferred work on the spot.
  auto done = std::async(std::launch::async, work);
  bool prompt = done.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
  while (done.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    // O_NONBLOCK keeps this open from blocking when no reader is waiting yet; it fails and the
    // loop tries again 50 ms later.
    int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  // The answer is decided by the first five seconds only; the later releases just let the work end
  // so the lambda's captures are not left in use.
  return prompt;
}

// Only root is set, so records() has nothing but root/.git to go on.
std::optional<std::string> recordsOf(const std::string& root) {
  Worktree worktree;
  worktree.root = root;
  return worktree.records();
}

// A main repository "repo" with one commit, and linked worktrees made by git:
//   repo/.claude/worktrees/agent  on branch worktree-agent (inside the main working tree)
//   w/fix                         on branch fix, its .git rewritten to a relative gitdir
//   w/detached                    with a detached HEAD
class GitWorktrees : public ::testing::Test {
 protected:
  // Decided once per suite; every test in it skips when git could not be isolated.
  static void SetUpTestSuite() { s_hasGit = isolateGit().has_value(); }

  void SetUp() override {
    if (!s_hasGit) GTEST_SKIP() << "git is not installed";
    git({"init", "-q", "-b", "main", repo});
    git({"-C", repo, "commit", "-q", "--allow-empty", "-m", "first"});
    git({"-C", repo, "worktree", "add", "-q", "-b", "worktree-agent", agent});
    git({"-C", repo, "worktree", "add", "-q", "-b", "fix", fix});
    git({"-C", repo, "worktree", "add", "-q", "--detach", detached});
    // Git wrote an absolute gitdir; this relative one resolves from w/fix through ../.. to tmp,
    // then into repo.
    writeFile(fix + "/.git", "gitdir: ../../repo/.git/worktrees/fix\n");
  }

  // Static so SetUpTestSuite can set it before any fixture instance exists.
  static inline bool s_hasGit = false;
  TempFolder tmp;
  const std::string repo = tmp / "repo";
  const std::string agent = repo + "/.claude/worktrees/agent";
  const std::string fix = tmp / "w/fix";
  const std::string detached = tmp / "w/detached";
};

}  // namespace

TEST(WorktreeLabel, NameOrNameOnBranch) {
  const std::pair<std::optional<std::string>, const char*> rows[] = {
      {"worktree-fix", "fix"}, {"main", "fix on main"}, {"fix", "fix"},
      {std::nullopt, "fix"},   {"", "fix on "},         {"worktree-fixes", "fix on worktree-fixes"},
  };
  // A branch of "worktree-" plus the name, or the name itself, shows the name alone; no branch
  // shows the name alone; any other branch, even an empty one or "worktree-fixes", is appended
  // after "on".
  for (const auto& [branch, label] : rows)
    EXPECT_EQ((Worktree{"/w/fix", "fix", branch, "/w/main", false}.label()), label) << branch.value_or("(none)");
}

TEST(WorktreeIdentity, EqualityAndHashCoverEveryField) {
  const Worktree base{"/r/.claude/worktrees/a", "a", "main", "/r", false};
  const Worktree changes[] = {
      {"/r/.claude/worktrees/b", "a", "main", "/r", false}, {"/r/.claude/worktrees/a", "b", "main", "/r", false},
      {"/r/.claude/worktrees/a", "a", std::nullopt, "/r", false}, {"/r/.claude/worktrees/a", "a", "", "/r", false},
      {"/r/.claude/worktrees/a", "a", "main", std::nullopt, false}, {"/r/.claude/worktrees/a", "a", "main", "", false},
      {"/r/.claude/worktrees/a", "a", "main", "/r", true},
  };
  // A copy must hash the same as the original.
  const std::hash<Worktree> hash;
  EXPECT_EQ(hash(base), hash(Worktree(base)));
  std::unordered_set<std::size_t> hashes{hash(base)};
  for (const Worktree& changed : changes) {
    EXPECT_NE(changed, base) << changed.root;
    hashes.insert(hash(changed));
  }
  // Eight distinct hashes: every single-field change moves the hash, including nullopt against an
  // empty string for both branch and repository.
  EXPECT_EQ(hashes.size(), std::size(changes) + 1);
}

// The administrative folder as read from hand-written .git files.
TEST(WorktreeRecords, GitdirLine) {
  TempFolder tmp;
  const std::pair<std::string, std::optional<std::string>> rows[] = {
      {"gitdir: /abs/.git/worktrees/x\n", "/abs/.git/worktrees/x"},
      {"gitdir:/abs/x", "/abs/x"},
      {"\n\ngitdir:\t /abs/y \t\n", "/abs/y"},
      {"other: 1\ngitdir: rel/x\ngitdir: /second\n", tmp / "rel/x"},
      {"gitdir: ../main/.git/worktrees/fix\n", tmp / "../main/.git/worktrees/fix"},
      {"gitdir:\n", tmp.path() + "/"},
      {"GITDIR: /abs\n", std::nullopt},
      {" gitdir: /abs\n", std::nullopt},
      {"", std::nullopt},
      {"gitdir: /abs/\xff\n", std::nullopt},  // not UTF-8
      {"gitdir: /abs\n" + std::string(70 * 1024, '#'), std::nullopt},  // larger than git ever writes
  };
  // A relative gitdir is joined to the root as text, and an empty one gives the root with a
  // trailing slash; the key must start its line and match case, and only the first gitdir line
  // counts.
  for (const auto& [content, records] : rows) {
    writeFile(tmp / ".git", content);
    EXPECT_EQ(recordsOf(tmp.path()), records) << content.substr(0, 40);
  }
  // With no .git, or with .git as a folder, there is no file to read, so there are no records.
  std::filesystem::remove(tmp / ".git");
  EXPECT_EQ(recordsOf(tmp.path()), std::nullopt);
  std::filesystem::create_directory(tmp / ".git");
  EXPECT_EQ(recordsOf(tmp.path()), std::nullopt);
}

TEST_F(GitWorktrees, ReadsLinkedWorktree) {
  auto worktree = Worktree::read(agent);
  ASSERT_TRUE(worktree);
  // The fields in order are the root, the name, the branch, the main repository and a flag that
  // stays false while the worktree exists.
  EXPECT_EQ(*worktree, (Worktree{agent, "agent", "worktree-agent", repo, false}));
  EXPECT_EQ(worktree->label(), "agent");
  EXPECT_EQ(worktree->records(), repo + "/.git/worktrees/agent");
}

TEST_F(GitWorktrees, RelativeGitdirKeepsDotDotInText) {
  auto worktree = Worktree::read(fix);
  ASSERT_TRUE(worktree);
  // The repository path keeps the relative gitdir's ".." steps as text; nothing is canonicalised.
  EXPECT_EQ(worktree->repository, fix + "/../../repo");
  EXPECT_EQ(worktree->records(), fix + "/../../repo/.git/worktrees/fix");
  EXPECT_EQ(worktree->branch, "fix");  // HEAD is still read through the ".." path
}

TEST_F(GitWorktrees, DetachedOrUnreadableHeadGivesNoBranch) {
  auto worktree = Worktree::read(detached);
  ASSERT_TRUE(worktree);
  EXPECT_EQ(worktree->branch, std::nullopt);
  EXPECT_EQ(worktree->label(), "detached");

  // HEAD is swapped for a FIFO; reading it must not block, and a read that does is released by
  // finishesPromptly so the assertion fails instead of hanging.
  const std::string head = repo + "/.git/worktrees/fix/HEAD";
  std::filesystem::remove(head);
  ASSERT_EQ(::mkfifo(head.c_str(), 0600), 0);
  ASSERT_TRUE(finishesPromptly([&] { worktree = Worktree::read(fix); }, head));
  ASSERT_TRUE(worktree);
  EXPECT_EQ(worktree->branch, std::nullopt);
}

TEST_F(GitWorktrees, NotLinkedWorktrees) {
  // The main repository, a plain folder and a submodule are not linked worktrees: their .git is a
  // folder, absent, or points outside the repository's worktrees folder.
  EXPECT_EQ(Worktree::read(repo), std::nullopt);  // .git is a folder
  EXPECT_EQ(Worktree::read(tmp / "w"), std::nullopt);  // no .git
  writeFile(tmp / "sub/.git", "gitdir: " + repo + "/.git/modules/sub\n");
  EXPECT_EQ(Worktree::read(tmp / "sub"), std::nullopt);  // a submodule's
}

TEST_F(GitWorktrees, ContainingWalksUpToTheNearestGit) {
  std::filesystem::create_directories(fix + "/src/deep");
  std::filesystem::create_directories(repo + "/src");
  git({"init", "-q", fix + "/inner"});
  std::filesystem::create_directories(fix + "/inner/x");

  // The walk climbs from src/deep to fix, whose .git file makes it a worktree, and returns the
  // same value read would.
  EXPECT_EQ(Worktree::containing(fix + "/src/deep"), Worktree::read(fix));
  EXPECT_EQ(Worktree::containing(fix + "/src/deep/")->root, fix);
  EXPECT_EQ(Worktree::containing(agent)->name, "agent");
  // agent/.claude/x does not exist, yet the walk still reaches agent's .git file.
  EXPECT_EQ(Worktree::containing(agent + "/.claude/x"), Worktree::read(agent));  // vanished, but in agent
  // repo's .git is a folder, so the nearest .git ends the walk with nothing.
  EXPECT_EQ(Worktree::containing(repo + "/src"), std::nullopt);
  EXPECT_EQ(Worktree::containing(repo), std::nullopt);
  // A main repository inside a linked worktree: the nearest .git is a folder.
  EXPECT_EQ(Worktree::containing(fix + "/inner/x"), std::nullopt);
}

TEST_F(GitWorktrees, VanishedAgentWorktree) {
  std::filesystem::remove_all(agent);
  const std::string inside = agent + "/src";
  // The repository's own .git folder is met on the way up.
  EXPECT_EQ(Worktree::containing(inside), std::nullopt);

  std::filesystem::remove_all(repo);
  // Once repo is gone too, nothing is found on the way up, and the path's own
  // .claude/worktrees/<name> shape gives a worktree marked true with no branch.
  EXPECT_EQ(Worktree::containing(inside), (Worktree{agent, "agent", std::nullopt, repo, true}));
  // Doubled slashes do not break the shape match.
  EXPECT_EQ(Worktree::containing(repo + "/.claude/worktrees//agent//src"),
            (Worktree{agent, "agent", std::nullopt, repo, true}));
  // A worktrees folder with no name after it matches nothing.
  EXPECT_EQ(Worktree::containing(repo + "/.claude/worktrees/"), std::nullopt);
  EXPECT_EQ(Worktree::containing(tmp / "gone/src"), std::nullopt);
}

TEST(WorktreeContaining, OutsideAnyRepository) {
  TempFolder tmp;
  EXPECT_EQ(Worktree::containing(tmp.path()), std::nullopt);
  // The shape match needs an absolute path; relative text gives nothing.
  EXPECT_EQ(Worktree::containing("relative/.claude/worktrees/a"), std::nullopt);
  EXPECT_EQ(Worktree::containing(""), std::nullopt);
  EXPECT_EQ(Worktree::containing("/"), std::nullopt);
}

// A FIFO named .git must be passed over without being opened for reading, both by containing and
// by read.
TEST(WorktreeContaining, FifoNamedGitDoesNotHang) {
  TempFolder tmp;
  std::filesystem::create_directories(tmp / "w/src");
  ASSERT_EQ(::mkfifo((tmp / "w/.git").c_str(), 0600), 0);
  std::optional<Worktree> containing, read;
  ASSERT_TRUE(finishesPromptly(
      [&] {
        containing = Worktree::containing(tmp / "w/src");
        read = Worktree::read(tmp / "w");
      },
      tmp / "w/.git"));
  EXPECT_EQ(containing, std::nullopt);
  EXPECT_EQ(read, std::nullopt);
}
