// A removal killed half-way leaves nothing hidden: the next look puts the worktree back under its
// own name, or lists it where it lies when that name was taken meanwhile, and leaves alone one that
// a removal is still working on.
#include "removal_fixture.h"

#include "discovery/shell.h"
#include "disk/git.h"
#include "fakes/fake_world.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using State = DiskItem::State;
using Step = Disk::RemovalStep;

std::string hidden(const std::string& folder) {
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().native().starts_with(".tavlin-removing-")) return entry.path().native();
  return {};
}

// Forking is safe only while this process runs one thread: the probes of an earlier look end on
// their own, just after they answered.
bool singleThreaded() {
  for (int i = 0; i < 5000; ++i) {
    if (std::distance(fs::directory_iterator("/proc/self/task"), fs::directory_iterator()) == 1) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

// The place a removal is killed at: a step, or the deletion's third folder.
struct KillAt {
  std::optional<Step> step;
  int opened = 0;
};

class UnfinishedRemoval : public WorktreeRemoval {
 protected:
  // Runs the removal of the worktree at path in a child process that is killed (SIGKILL) where
  // asked; true when it ended so.
  bool killedWhileRemoving(const std::string& path, KillAt at) {
    if (!singleThreaded()) return false;
    const pid_t child = ::fork();
    if (child < 0) return false;
    if (child == 0) {
      services.stepping = [at](Step reached) {
        if (at.step == reached) ::raise(SIGKILL);
      };
      int opened = 0;
      services.touching = [at, opened](const std::string&) mutable {
        if (++opened == at.opened) ::raise(SIGKILL);
      };
      Disk::remove(listed(path), {}, services);
      ::_exit(0);
    }
    int status = 0;
    return ::waitpid(child, &status, 0) == child && WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  }

  std::vector<DiskItem> look() { return Disk::worktrees({}, {repo}, git); }

  bool prunable() {
    return Shell::run(*Git::path(), {"-C", repo, "worktree", "list", "--porcelain"}).find("prunable") !=
           std::string::npos;
  }

  const std::string worktrees = repo + "/.claude/worktrees";
};

}  // namespace

TEST_F(UnfinishedRemoval, AWorktreeLeftAsideIsPutBackByTheNextLook) {
  const struct {
    const char* name;
    bool dirty;
    KillAt at;
  } rows[] = {
      {"set-aside", false, {Step::setAside}},         {"before-git", false, {Step::checking}},
      {"after-git", false, {Step::checked}},          {"before-deleting", false, {Step::deleting}},
      {"trash-set-aside", true, {Step::setAside}},    {"before-trash", true, {Step::trashing}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = row.dirty ? addDirty(row.name) : add(row.name);
    ASSERT_TRUE(killedWhileRemoving(path, row.at));
    EXPECT_FALSE(hidden(worktrees).empty());
    EXPECT_TRUE(prunable());  // what a prune would have dropped

    const std::vector<std::string> found = idsOf(look());
    EXPECT_EQ(hidden(worktrees), "");
    EXPECT_EQ(readText(path + "/file.txt"), row.dirty ? "changed\n" : "x\n");
    EXPECT_NE(std::find(found.begin(), found.end(), path), found.end());
    EXPECT_FALSE(prunable());
  }
  EXPECT_FALSE(present(trash));
}

// Killed mid-deletion, what is left shows again under its name; killed after the deletion or the
// Trash, nothing is left to hide.
TEST_F(UnfinishedRemoval, WhatALaterStepLeavesIsNeverHidden) {
  const std::string half = add("half");
  for (const char* folder : {"a", "b", "c"}) writeFile(half + "/" + folder + "/file", "x\n");
  ASSERT_EQ(runGit({"-C", half, "add", "a", "b", "c"}), std::nullopt);
  ASSERT_EQ(runGit({"-C", half, "commit", "-q", "-m", "folders"}), std::nullopt);
  ASSERT_TRUE(killedWhileRemoving(half, {std::nullopt, 4}));
  std::vector<DiskItem> items = look();
  EXPECT_EQ(hidden(worktrees), "");
  EXPECT_TRUE(present(half));
  EXPECT_EQ(idsOf(items), std::vector<std::string>{half});

  fs::remove_all(half);
  ASSERT_EQ(runGit({"-C", repo, "worktree", "prune"}), std::nullopt);
  const std::string clean = add("clean");
  const std::string dirty = addDirty("dirty");
  ASSERT_TRUE(killedWhileRemoving(clean, {Step::droppingRecord}));
  ASSERT_TRUE(killedWhileRemoving(dirty, {Step::droppingRecord}));
  EXPECT_TRUE(look().empty());
  EXPECT_EQ(hidden(worktrees), "");
  EXPECT_FALSE(present(clean));
  EXPECT_EQ(readText(trash + "/files/dirty/file.txt"), "changed\n");
}

// Its name taken meanwhile, the worktree left aside is listed where it lies, with its state.
TEST_F(UnfinishedRemoval, AWorktreeWhoseNameWasTakenIsListedWhereItLies) {
  const std::string path = addDirty("taken");
  ASSERT_TRUE(killedWhileRemoving(path, {Step::setAside}));
  const std::string aside = hidden(worktrees);
  ASSERT_FALSE(aside.empty());
  fs::create_directory(path);

  const std::vector<DiskItem> items = look();
  ASSERT_EQ(idsOf(items), (std::vector<std::string>{aside, path}));
  EXPECT_EQ(items.front().state, State::uncommitted());
  EXPECT_EQ(readText(aside + "/file.txt"), "changed\n");
}

// A look while a removal works on the worktree neither puts it back nor lists it.
TEST_F(UnfinishedRemoval, AWorktreeBeingRemovedIsLeftToItsRemoval) {
  const std::string path = add("busy");
  std::vector<std::string> seen;
  services.stepping = [&](Step reached) {
    if (reached == Step::checking) seen = idsOf(look());
  };
  EXPECT_EQ(remove(listed(path)), std::nullopt);
  EXPECT_TRUE(seen.empty()) << ::testing::PrintToString(seen);
  EXPECT_FALSE(present(path));
  EXPECT_TRUE(fs::is_empty(worktrees));
}
