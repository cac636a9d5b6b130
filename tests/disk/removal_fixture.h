/*
 * Gives the removal tests gtest fixtures whose Disk::RemovalServices point into a TempFolder made
 * anew for each test. Removal fills the services in SetUp, with the git path found once per suite.
 * WorktreeRemoval adds a committed repository and makes worktrees with git itself. A test takes a
 * DiskItem snapshot with listed or builds one, changes the disk, then calls remove and checks both
 * the message and what is left.
 */
#pragma once
// What the removal tests share: a home, a scratch root and a Trash in a temporary folder, and a
// repository there with helpers for its agent worktrees.
#include "disk/removal.h"
#include "disk/worktrees.h"
#include "platform/remove_tree.h"
#include "platform/user.h"
#include "support/file_checks.h"
#include "support/git_sandbox.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

// The exact refusals Disk::remove returns when an item no longer matches its listing; tests
// compare them word for word.
inline const std::string kChanged = "It changed since the list was made. Nothing was removed.";
inline const std::string kMoved = "It was moved while it was being removed. Nothing was removed.";
inline const std::string kInItsPlace = "A symbolic link or a file is in its place. Nothing was removed.";

// A home, a private scratch root and a home trash inside a temporary folder; nothing reaches the
// real ones.
class Removal : public ::testing::Test {
 protected:
  // Looked up once for the suite and kept in the static git; when it comes back empty,
  // WorktreeRemoval skips.
  static void SetUpTestSuite() { git = isolateGit(); }

  void SetUp() override {
    std::filesystem::create_directories(home);
    std::filesystem::create_directories(scratchRoot);
    std::filesystem::permissions(scratchRoot, std::filesystem::perms::owner_all);
    services.deletion = {home, scratchRoot, platform::removeTree};
    services.scratch.root = [this] { return std::optional<std::string>(scratchRoot); };
    services.scratch.home = [this] { return home; };
    services.scratch.now = [] { return std::chrono::system_clock::now(); };
    // topDirectory finds no volume trash for any path, so items go to this home Trash unless a
    // test replaces it.
    services.trash = {home + "/.local/share/Trash", platform::userId(),
                      [](const std::string&) { return std::optional<std::string>(); }};
    services.git = git;
  }

  std::optional<std::string> remove(const DiskItem& item, const Disk::Context& context = {}) {
    return Disk::remove(item, context, services);
  }

  static inline std::optional<std::string> git;
  // tmp is declared before home and scratchRoot, which are built from it in declaration order.
  TempFolder tmp;
  const std::string home = tmp / "home";
  const std::string scratchRoot = tmp / "claude-scratch";
  Disk::RemovalServices services;
};

// A repository with one commit, and helpers for its agent worktrees.
class WorktreeRemoval : public Removal {
 protected:
  void SetUp() override {
    Removal::SetUp();
    if (!git) GTEST_SKIP() << "git is not installed";
    makeRepository(repo);
  }

  // Static so that a second repository can be made; a failed ASSERT here returns only from this
  // helper, and the calling test goes on.
  static void makeRepository(const std::string& path) {
    ASSERT_EQ(runGit({"init", "-q", "-b", "main", path}), std::nullopt);
    writeFile(path + "/file.txt", "x\n");
    ASSERT_EQ(runGit({"-C", path, "add", "file.txt"}), std::nullopt);
    ASSERT_EQ(runGit({"-C", path, "commit", "-q", "-m", "first"}), std::nullopt);
  }

  // EXPECT rather than ASSERT because a fatal assertion needs a void function; the path is
  // returned even when git fails.
  std::string add(const std::string& name, const std::string& in = {}) {
    const std::string repository = in.empty() ? repo : in;
    const std::string path = repository + "/.claude/worktrees/" + name;
    EXPECT_EQ(runGit({"-C", repository, "worktree", "add", "-q", "-b", "worktree-" + name, path}), std::nullopt);
    return path;
  }

  std::string addDirty(const std::string& name, const std::string& in = {}) {
    const std::string path = add(name, in);
    writeFile(path + "/file.txt", "changed\n");
    return path;
  }

  std::string records(const std::string& name, const std::string& in = {}) {
    return (in.empty() ? repo : in) + "/.git/worktrees/" + name;
  }

  DiskItem listed(const std::string& path, const Disk::Context& context = {}, const std::string& in = {}) {
    return Disk::worktree(path, in.empty() ? repo : in, context, git);
  }

  // Not const: a test may point it at another file system before calling makeRepository.
  std::string repo = home + "/repo";
  const std::string trash = home + "/.local/share/Trash";
};

