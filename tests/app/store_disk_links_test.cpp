// The store over the real disk cleanup, with a link put below the repository after the listing:
// nothing is done through the link, the refused row stays with its reason, and the next listing
// leaves out whatever lies behind the link. A link inside a worktree goes with it, alone.
#include "support/store_harness.h"

#include "disk/folder_size.h"
#include "disk/removal.h"
#include "disk/worktrees.h"
#include "platform/remove_tree.h"
#include "platform/user.h"
#include "support/file_checks.h"
#include "support/git_sandbox.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

const std::string kOnTheWay = "A symbolic link or a file is on the way to it. Nothing was removed.";
const std::string kInItsPlace = "A symbolic link or a file is in its place. Nothing was removed.";

// A home with a repository whose agent worktree "notes" holds changes, and folders elsewhere in
// the home that a link could lead to: elsewhere/notes and elsewhere/worktrees/notes.
struct Home {
  TempFolder tmp;
  const std::string home = tmp / "home";
  const std::string repo = home + "/repo";
  const std::string worktrees = repo + "/.claude/worktrees";
  const std::string notes = worktrees + "/notes";
  const std::string elsewhere = home + "/elsewhere";

  Home() {
    EXPECT_EQ(runGit({"init", "-q", "-b", "main", repo}), std::nullopt);
    writeFile(repo + "/file.txt", "x\n");
    EXPECT_EQ(runGit({"-C", repo, "add", "file.txt"}), std::nullopt);
    EXPECT_EQ(runGit({"-C", repo, "commit", "-q", "-m", "first"}), std::nullopt);
    EXPECT_EQ(runGit({"-C", repo, "worktree", "add", "-q", "-b", "worktree-notes", notes}), std::nullopt);
    writeFile(notes + "/draft.txt", "draft\n");
    writeFile(elsewhere + "/notes/keep", "keep\n");
    writeFile(elsewhere + "/worktrees/notes/keep", "keep\n");
  }

  // The real folder moved out of the repository and a link to elsewhere put in its place.
  void swap(const std::string& folder, const std::string& target) const {
    fs::rename(folder, tmp / "aside");
    fs::create_directory_symlink(target, folder);
  }
};

// The real listing, measurement and removal of the home's worktrees; the world says what is in use,
// and has no caches or scratch.
struct RealWorktrees final : DiskCleanup {
  DiskCleanup& world;
  const Home& at;
  const std::optional<std::string>& git;
  Disk::RemovalServices removal{{at.home, std::nullopt, platform::removeTree},
                                {},
                                {at.home + "/.local/share/Trash", platform::userId(),
                                 [](const std::string&) { return std::optional<std::string>(); }},
                                git,
                                {}};

  RealWorktrees(DiskCleanup& of, const Home& home, const std::optional<std::string>& gitPath)
      : world(of), at(home), git(gitPath) {}
  Disk::Context context(const Observation& observation) override { return world.context(observation); }
  std::vector<DiskItem> worktrees(const Disk::Context& context) override {
    return Disk::worktrees(context, {at.repo}, git);
  }
  std::vector<DiskItem> caches() override { return world.caches(); }
  std::vector<DiskItem> scratch(const Disk::Context& context) override { return world.scratch(context); }
  std::uint64_t measure(const std::vector<std::string>& paths) override { return FolderSize::measure(paths); }
  Disk::RemovalOutcome remove(const DiskItem& item, const Disk::Context& context) override {
    return Disk::removeItem(item, context, removal);
  }
};

struct LinkRow {
  const char* position;
  std::function<void(const Home&)> link;
  std::optional<std::string> refusal;
};

class StoreOverTheDisk : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { git = isolateGit(); }
  void SetUp() override {
    if (!git) GTEST_SKIP() << "git is not installed";
  }
  static inline std::optional<std::string> git;
};

}  // namespace

TEST_F(StoreOverTheDisk, ALinkBelowTheRepositoryIsNeitherListedNorActedThrough) {
  const LinkRow rows[] = {
      {".claude", [](const Home& at) { at.swap(at.repo + "/.claude", at.elsewhere); }, kOnTheWay},
      {"worktrees", [](const Home& at) { at.swap(at.worktrees, at.elsewhere); }, kOnTheWay},
      {"the item", [](const Home& at) { at.swap(at.notes, at.elsewhere + "/notes"); }, kInItsPlace},
      {"a folder inside the item",
       [](const Home& at) { fs::create_directory_symlink(at.elsewhere + "/notes", at.notes + "/docs"); }, std::nullopt},
  };
  for (const LinkRow& row : rows) {
    SCOPED_TRACE(row.position);
    Home at;
    StoreHarness world;
    const CoreServices core = world.core();
    RealWorktrees disk(core.disk, at, git);
    Store store(world.services({core.look, core.killer, core.clock, disk}));
    store.refreshDisk();
    world.executor.drain();
    ASSERT_EQ(idsOf(store.disk()), std::vector<std::string>{at.notes});

    row.link(at);
    store.remove(store.disk().front());
    world.executor.drain();
    if (row.refusal) {
      EXPECT_EQ(store.diskFailure(), (Store::DiskFailure{at.notes, *row.refusal}));
      EXPECT_EQ(idsOf(store.disk()), std::vector<std::string>{at.notes}) << "the refused row stays";
      EXPECT_FALSE(present(at.home + "/.local/share/Trash"));
    } else {
      EXPECT_EQ(store.diskFailure(), std::nullopt);
      EXPECT_TRUE(store.disk().empty());
      EXPECT_EQ(readText(at.home + "/.local/share/Trash/files/notes/draft.txt"), "draft\n");
    }
    EXPECT_EQ(readText(at.elsewhere + "/notes/keep"), "keep\n");
    EXPECT_EQ(readText(at.elsewhere + "/worktrees/notes/keep"), "keep\n");

    store.refreshDisk();
    world.executor.drain();
    EXPECT_TRUE(store.disk().empty()) << ::testing::PrintToString(idsOf(store.disk()));
  }
}
