/*
 * Checks that Disk::remove, and Disk::removeItem where the new state matters, removes agent
 * worktrees, scratch session folders and cache folders only while they still match what was
 * listed, and reports why anything stays. Many tests set services.touching, which the removal
 * calls as it reaches each step, to change the disk at an exact moment: swap in a link, edit a
 * file or lock the worktree. Worktree tests run real git, while scratch and cache tests go through
 * the deletion service, sometimes replaced by a recorder or a failing deleter. A nullopt result
 * stands for success, and a string gives the reason something was left.
 */
#include "disk/removal.h"

#include "removal_fixture.h"

#include "disk/worktree_removal.h"
#include "disk/worktrees.h"
#include "platform/remove_tree.h"
#include "platform/user.h"
#include "support/git_sandbox.h"
#include "support/file_checks.h"
#include "support/shm_folder.h"
#include "support/temp_folder.h"
#include "support/test_mount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <functional>
#include <utility>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using State = DiskItem::State;

// "[Trash Info]", a Path line and a DeletionDate line of the form YYYY-MM-DDThh:mm:ss.
bool isTrashInfo(const std::string& info) {
  // The text must open with the head at offset 0, and the first line break after the Path value
  // must be the one that starts the DeletionDate line, so Path holds exactly one line.
  const std::string head = "[Trash Info]\nPath=";
  std::size_t date = info.find("\nDeletionDate=");
  if (info.rfind(head, 0) != 0 || date == std::string::npos) return false;
  if (info.find('\n', head.size()) != date) return false;
  // 14 is the length of the DeletionDate= marker with its leading line break; the rest, trailing
  // newline included, must match shape exactly, so nothing may follow the stamp.
  const std::string stamp = info.substr(date + 14);
  const std::string shape = "dddd-dd-ddTdd:dd:dd\n";
  if (stamp.size() != shape.size()) return false;
  // Each d slot takes a digit and each other slot its own character; a stamp with extra text has
  // already failed the length check.
  for (std::size_t i = 0; i < shape.size(); ++i)
    if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(stamp[i])) : stamp[i] != shape[i]) return false;
  return true;
}

}  // namespace

TEST_F(WorktreeRemoval, ChangedSinceListedRemovesNothing) {
  const std::string clean = add("clean");
  const DiskItem wasClean = listed(clean);
  ASSERT_EQ(wasClean.state, State::removable());
  // The clean worktree now has a change, so its state no longer matches the snapshot, and removal
  // refuses without touching the edit.
  writeFile(clean + "/file.txt", "changed\n");
  EXPECT_EQ(remove(wasClean), kChanged);
  EXPECT_EQ(readText(clean + "/file.txt"), "changed\n");

  const DiskItem wasDirty = listed(clean);
  ASSERT_EQ(wasDirty.state, State::uncommitted());
  // Writing back the committed text makes the worktree clean again, which differs from the
  // uncommitted snapshot just as much.
  writeFile(clean + "/file.txt", "x\n");
  EXPECT_EQ(remove(wasDirty), kChanged);

  Disk::Context working;
  working.folders = {clean};
  const DiskItem wasBusy = listed(clean, working);
  // Listed busy under a context with a folder in it, removed under the default context where
  // nothing works there: a freer state is still a change.
  EXPECT_EQ(remove(wasBusy), kChanged);
  EXPECT_TRUE(present(clean + "/file.txt"));
  // No Trash folder exists at all, so even the uncommitted snapshot never reached the Trash path.
  EXPECT_FALSE(present(trash));
}

TEST_F(WorktreeRemoval, StillBusyGivesTheReasonAndTouchesNothing) {
  const std::string locked = add("locked");
  ASSERT_EQ(runGit({"-C", repo, "worktree", "lock", "--reason", "on a USB disk", locked}), std::nullopt);
  // The item was listed while locked, so its state is unchanged, and the busy reason comes back
  // instead of kChanged.
  EXPECT_EQ(remove(listed(locked)), "Locked in git");
  // git keeps the lock reason in the worktree's record, so the record was left alone.
  EXPECT_EQ(readText(records("locked") + "/locked"), "on a USB disk\n");

  const std::string used = addDirty("used");
  Disk::Context working;
  // A working folder below the worktree makes it busy; the same context goes to the listing and
  // the removal, so only being busy stops it.
  working.folders = {used + "/src"};
  EXPECT_EQ(remove(listed(used, working), working), "A session or a process is running in it");
  EXPECT_TRUE(present(locked + "/file.txt"));
  EXPECT_EQ(readText(used + "/file.txt"), "changed\n");
}

// Without a look at the processes nothing says the worktree is free: it stays, with the reason.
TEST_F(WorktreeRemoval, AContextFromAFailedLookRemovesNothing) {
  const std::string clean = add("clean");
  Disk::Context blind;
  blind.failure = "no file descriptor left";
  // Any failure text in the context refuses the removal and is passed on after a fixed prefix.
  EXPECT_EQ(remove(listed(clean), blind), "Could not check what is in use: no file descriptor left");
  EXPECT_TRUE(present(clean + "/file.txt"));
  EXPECT_TRUE(present(records("clean")));
}

TEST_F(WorktreeRemoval, LockedAndCleanIsRemovedWithItsRecordKeepingTheBranch) {
  const std::string path = add("stale");
  // An agent's lock whose process is gone does not make the worktree busy.
  ASSERT_EQ(runGit({"-C", repo, "worktree", "lock", "--reason", "claude agent (pid 999999999)", path}), std::nullopt);
  const DiskItem item = listed(path);
  ASSERT_EQ(item.state, State::removable());

  EXPECT_EQ(remove(item), std::nullopt);
  EXPECT_FALSE(present(path));
  EXPECT_TRUE(fs::is_empty(repo + "/.claude/worktrees"));  // nothing left under a private name
  EXPECT_FALSE(present(records("stale")));
  // rev-parse succeeds, so the branch worktree-stale outlived its worktree.
  EXPECT_EQ(runGit({"-C", repo, "rev-parse", "-q", "--verify", "refs/heads/worktree-stale"}), std::nullopt);
  // git no longer counts the branch as checked out anywhere.
  EXPECT_EQ(runGit({"-C", repo, "branch", "-d", "worktree-stale"}), std::nullopt);
  EXPECT_FALSE(present(trash));
}

// git deletes a worktree by its path, one folder after another: a link put in its place meanwhile
// would lead it into the folders of another. Whenever a link is swapped in, at the worktree's name
// or at the private name it is deleted under, what the link leads to stays whole.
TEST_F(WorktreeRemoval, ALinkSwappedInWhileDeletingLeadsNowhere) {
  // Three committed folders give git's deletion several steps at which touching can swap a link
  // in.
  for (const char* folder : {"a", "b", "c"}) writeFile(repo + "/" + folder + "/file", "x\n");
  ASSERT_EQ(runGit({"-C", repo, "add", "a", "b", "c"}), std::nullopt);
  ASSERT_EQ(runGit({"-C", repo, "commit", "-q", "-m", "folders"}), std::nullopt);
  const std::string victim = tmp / "victim";
  const std::string worktrees = repo + "/.claude/worktrees/";
  // Returns the path of a leftover under the private .tavlin-removing- prefix, or an empty string
  // when there is none.
  auto holding = [&] {
    for (const auto& entry : fs::directory_iterator(worktrees))
      if (entry.path().filename().native().starts_with(".tavlin-removing-")) return entry.path().native();
    return std::string();
  };
  // The removal is told of the worktree before it is set aside (0), as its deletion opens it (1),
  // and before each of its three folders (2 to 4).
  enum class At { name, privateName };
  for (At at : {At::name, At::privateName})
    for (int when = at == At::name ? 0 : 1; when <= 4; ++when) {
      const std::string name = (at == At::name ? "n" : "p") + std::to_string(when);
      SCOPED_TRACE(name);
      // The victim is refilled each round, so a loss in any round shows in that round's own check.
      for (const char* folder : {"a", "b", "c"}) writeFile(victim + "/" + folder + "/file", "keep\n");
      const std::string path = add(name);
      const DiskItem item = listed(path);
      ASSERT_EQ(item.state, State::removable());
      int calls = 0;
      services.touching = [&](const std::string&) {
        // Acts once, on call number when: the real folder, if still there, is moved out of the
        // way, and a link to the victim takes its place.
        if (calls++ != when) return;
        const std::string swapped = at == At::name ? path : holding();
        ASSERT_FALSE(swapped.empty());
        if (present(swapped)) fs::rename(swapped, tmp / ("moved-" + name));
        fs::create_directory_symlink(victim, swapped);
      };

      const std::optional<std::string> outcome = remove(item);
      for (const char* folder : {"a", "b", "c"}) EXPECT_EQ(readText(victim + "/" + folder + "/file"), "keep\n");
      if (at == At::privateName) {  // the worktree was taken from under the removal
        // fs::remove deletes each leftover link itself and not its target, so holding() starts
        // empty in the next round.
        for (std::string left = holding(); !left.empty(); left = holding()) fs::remove(left);
        continue;
      }
      // At call 0 the removal stops with kMoved after one call and keeps the record. In later
      // rounds the link lands on a name already emptied by the set-aside, so all five calls run
      // and the worktree goes. With when 2, for example: call 0 checks, call 1 opens the set-aside
      // folder, call 2 puts the link at the old name, and folders a to c are still deleted under
      // the private name.
      EXPECT_EQ(calls, when == 0 ? 1 : 5);
      EXPECT_EQ(outcome, when == 0 ? std::optional(kMoved) : std::nullopt);
      EXPECT_TRUE(fs::is_symlink(path));
      EXPECT_EQ(present(records(name)), when == 0);
      EXPECT_TRUE(holding().empty());
    }
}

// A worktree with changes leaves for the Trash only as the very folder that was checked.
TEST_F(WorktreeRemoval, ALinkSwappedInBeforeTheTrashLeadsNowhere) {
  const std::string dirty = addDirty("dirty");
  writeFile(tmp / "victim/keep", "keep\n");
  const DiskItem item = listed(dirty);
  ASSERT_EQ(item.state, State::uncommitted());
  // On the call, the checked folder is moved away and a link to the victim takes its name.
  services.touching = [&](const std::string&) {
    fs::rename(dirty, tmp / "moved");
    fs::create_directory_symlink(tmp / "victim", dirty);
  };
  EXPECT_EQ(remove(item), kMoved);
  EXPECT_TRUE(fs::is_symlink(dirty));
  EXPECT_EQ(readText(tmp / "victim/keep"), "keep\n");
  // Nothing reached the Trash, and the record is kept, since nothing was removed.
  EXPECT_FALSE(present(trash + "/files/dirty"));
  EXPECT_TRUE(present(records("dirty") + "/gitdir"));
}

// What git checks before it removes a worktree is asked again once the worktree is set aside: a
// change made just before puts it back whole, and its row shows how it stands now.
TEST_F(WorktreeRemoval, AChangeJustBeforeTheDeletionPutsItBack) {
  // Each row makes one of git's checks fail after listing; now is the state the outcome must
  // report, which is busy with its reason for the lock.
  const struct {
    const char* name;
    std::function<void(const std::string& path)> change;
    State now;
  } rows[] = {
      {"modified", [](const std::string& path) { writeFile(path + "/file.txt", "changed\n"); }, State::uncommitted()},
      {"untracked", [](const std::string& path) { writeFile(path + "/new.txt", "new\n"); }, State::uncommitted()},
      {"locked", [](const std::string& path) { EXPECT_EQ(runGit({"-C", path, "worktree", "lock", "."}), std::nullopt); },
       State::busy("Locked in git")},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    const std::string path = add(row.name);
    const DiskItem item = listed(path);
    ASSERT_EQ(item.state, State::removable());
    bool changed = false;
    services.touching = [&](const std::string&) {
      // std::exchange lets the change run on the first touching call only, however many calls
      // follow.
      if (!std::exchange(changed, true)) row.change(path);
    };
    // removeItem returns the message together with the state the item has now, whereas remove
    // gives only the message.
    EXPECT_EQ(Disk::removeItem(item, {}, services), (Disk::RemovalOutcome{kChanged, row.now}));
    EXPECT_TRUE(present(path + "/file.txt"));
    EXPECT_TRUE(present(records(row.name) + "/gitdir"));
  }
  // Each worktree is back under its own name, with no private-named leftover beside the three.
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(repo + "/.claude/worktrees")) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"locked", "modified", "untracked"}));
}

TEST_F(WorktreeRemoval, UncommittedGoesToTheTrashAndOnlyItsOwnRecordGoes) {
  const std::string dirty = addDirty("dirty");
  add("other");
  fs::remove_all(add("vanished"));  // a record git's prune would drop too
  // A lock left by an agent whose process is gone does not stop the move to the Trash.
  ASSERT_EQ(runGit({"-C", repo, "worktree", "lock", "--reason", "claude agent (pid 999999999)", dirty}), std::nullopt);
  const DiskItem item = listed(dirty);
  ASSERT_EQ(item.state, State::uncommitted());
  // The inode shows that the Trash holds the same folder, moved rather than copied.
  const ino_t inode = inodeOf(dirty);

  EXPECT_EQ(remove(item), std::nullopt);
  EXPECT_FALSE(present(dirty));
  EXPECT_EQ(inodeOf(trash + "/files/dirty"), inode);
  EXPECT_EQ(readText(trash + "/files/dirty/file.txt"), "changed\n");
  const std::string info = readText(trash + "/info/dirty.trashinfo");
  EXPECT_TRUE(isTrashInfo(info)) << info;
  // The Path line holds the original path as platform::trashInfoPath writes it.
  EXPECT_NE(info.find("\nPath=" + platform::trashInfoPath(dirty) + "\n"), std::string::npos) << info;
  EXPECT_FALSE(present(records("dirty")));
  EXPECT_TRUE(present(records("other") + "/gitdir"));
  // Only the removed worktree's record goes; the record of vanished, which has no folder left, is
  // not pruned along with it.
  EXPECT_TRUE(present(records("vanished") + "/gitdir"));
  EXPECT_EQ(runGit({"-C", repo + "/.claude/worktrees/other", "status", "-s"}), std::nullopt);
}

TEST_F(WorktreeRemoval, ARecordReachedThroughDotDotIsStillItsOwn) {
  const std::string relative = addDirty("relative");
  // A relative gitdir: from repo/.claude/worktrees/relative, three .. steps reach repo, so it
  // names repo/.git/worktrees/relative, the worktree's own record.
  writeFile(relative + "/.git", "gitdir: ../../../.git/worktrees/relative\n");
  add("other");
  const DiskItem item = listed(relative);
  ASSERT_EQ(item.state, State::uncommitted());
  EXPECT_EQ(remove(item), std::nullopt);
  EXPECT_FALSE(present(records("relative")));
  EXPECT_TRUE(present(records("other")));
}

TEST_F(WorktreeRemoval, ACopyNeverTakesAnotherWorktreesRecord) {
  const std::string original = addDirty("original");
  const std::string copy = repo + "/.claude/worktrees/copy";
  // The copy's .git file still names the original's record, and new.txt makes the copy
  // uncommitted.
  fs::copy(original, copy, fs::copy_options::recursive);
  writeFile(copy + "/new.txt", "new\n");

  const DiskItem item = listed(copy);
  ASSERT_EQ(item.state, State::uncommitted());
  EXPECT_EQ(remove(item), std::nullopt);
  EXPECT_FALSE(present(copy));
  // The copy went to the Trash, while the original keeps its change, its record and a working git
  // status.
  EXPECT_EQ(readText(original + "/file.txt"), "changed\n");
  EXPECT_TRUE(present(records("original") + "/gitdir"));
  EXPECT_EQ(runGit({"-C", original, "status", "-s"}), std::nullopt);
}

TEST_F(WorktreeRemoval, ALinkIsNeverRemovedNorWhatItLeadsTo) {
  const std::string clean = add("clean");
  const std::string dirty = addDirty("dirty");
  const std::string swapped = add("swapped");
  // This snapshot is taken while swapped is a real worktree, before it is deleted and pruned.
  const DiskItem listedWhileReal = listed(swapped);
  fs::remove_all(swapped);
  ASSERT_EQ(runGit({"-C", repo, "worktree", "prune"}), std::nullopt);
  fs::create_directory_symlink(clean, swapped);  // a real folder when listed, a link at removal

  const std::string worktrees = repo + "/.claude/worktrees/";
  // Links inside the worktrees folder are listed with the state of what they lead to, removable or
  // uncommitted.
  fs::create_directory_symlink(clean, worktrees + "to-clean");
  fs::create_directory_symlink(dirty, worktrees + "to-dirty");
  const std::pair<DiskItem, State> rows[] = {
      {listed(worktrees + "to-clean"), State::removable()},
      {listed(worktrees + "to-dirty"), State::uncommitted()},
      {listedWhileReal, State::removable()},
  };
  for (const auto& [item, state] : rows) {
    ASSERT_EQ(item.state, state) << item.id;
    // Every row is refused with kInItsPlace, and the link itself is left.
    EXPECT_EQ(remove(item), kInItsPlace) << item.id;
    EXPECT_TRUE(fs::is_symlink(item.id)) << item.id;
  }
  EXPECT_TRUE(present(clean + "/file.txt"));
  EXPECT_TRUE(present(records("clean") + "/gitdir"));
  EXPECT_EQ(readText(dirty + "/file.txt"), "changed\n");
  EXPECT_FALSE(present(trash));
}

// git placed a worktree of another repository among this one's agent worktrees: it goes through
// its own repository's record, wherever that lies, as any other.
TEST_F(WorktreeRemoval, AWorktreeOfAnotherRepositoryGoesThroughItsOwnRecord) {
  const std::string other = home + "/other";
  makeRepository(other);
  // The worktrees folder is made first because the other repository's worktrees go into it before
  // this repository has any.
  fs::create_directories(repo + "/.claude/worktrees");
  auto place = [&](const std::string& name) {
    const std::string path = repo + "/.claude/worktrees/" + name;
    EXPECT_EQ(runGit({"-C", other, "worktree", "add", "-q", "-b", "worktree-" + name, path}), std::nullopt);
    return path;
  };
  const std::string clean = place("clean");
  const std::string dirty = place("dirty");
  writeFile(dirty + "/new.txt", "new\n");
  add("own");
  std::vector<std::string> ids;
  // Listing this repository also yields the other repository's worktrees placed in its folder, in
  // the asserted order.
  for (const DiskItem& item : Disk::worktrees({}, {repo}, git)) ids.push_back(item.id);
  ASSERT_EQ(ids, (std::vector<std::string>{clean, dirty, repo + "/.claude/worktrees/own"}));

  const DiskItem cleanItem = listed(clean);
  ASSERT_EQ(cleanItem.state, State::removable());
  EXPECT_EQ(remove(cleanItem), std::nullopt);
  EXPECT_FALSE(present(clean));
  // The record removed lies in the other repository's .git, and that repository keeps the branch.
  EXPECT_FALSE(present(records("clean", other)));
  EXPECT_EQ(runGit({"-C", other, "rev-parse", "-q", "--verify", "refs/heads/worktree-clean"}), std::nullopt);

  const DiskItem dirtyItem = listed(dirty);
  ASSERT_EQ(dirtyItem.state, State::uncommitted());
  EXPECT_EQ(remove(dirtyItem), std::nullopt);
  EXPECT_EQ(readText(trash + "/files/dirty/new.txt"), "new\n");
  EXPECT_FALSE(present(records("dirty", other)));
  EXPECT_TRUE(present(records("own") + "/gitdir"));
}

TEST_F(WorktreeRemoval, AnotherFileSystemMountedInsideKeepsTheWorktreeWhole) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  writeFile(repo + "/.git/info/exclude", "*.log\n");  // git removes ignored files with a worktree
  const std::string clean = add("clean");
  const std::string dirty = addDirty("dirty");
  writeFile(tmp / "precious/kept.log", "keep\n");
  fs::create_directories(clean + "/cache");
  fs::create_directories(dirty + "/cache");
  std::vector<TestMount> mounts;
  // A tmpfs inside the clean worktree and a bind mount of precious inside the dirty one put
  // another file system below each.
  mounts.push_back(TestMount::tmpfs(clean + "/cache"));
  if (!mounts.back().made()) GTEST_SKIP() << mounts.back().failure();
  writeFile(clean + "/cache/kept.log", "keep\n");
  mounts.push_back(TestMount::bind(tmp / "precious", dirty + "/cache"));
  ASSERT_TRUE(mounts.back().made()) << mounts.back().failure();

  ASSERT_EQ(listed(clean).state, State::removable());
  ASSERT_EQ(listed(dirty).state, State::uncommitted());
  for (const std::string& path : {clean, dirty}) {
    // Both are refused with the mount point named, and the ignored .log file on each mount
    // survives.
    EXPECT_EQ(remove(listed(path)), "Nothing was removed: another file system is mounted at " + path + "/cache");
    EXPECT_EQ(readText(path + "/cache/kept.log"), "keep\n");
    EXPECT_TRUE(present(path + "/file.txt"));
  }
  EXPECT_FALSE(present(trash));
}

TEST_F(WorktreeRemoval, OnlyExactAgentWorktreeFoldersOfTheItemsRepository) {
  const std::string path = addDirty("fix");
  const std::string other = home + "/other";
  makeRepository(other);
  const std::string foreign = addDirty("foreign", other);
  auto item = [&](std::vector<std::string> paths, std::optional<std::string> repository) {
    DiskItem made = listed(path);
    made.paths = std::move(paths);
    made.repository = std::move(repository);
    return made;
  };
  // Each row changes one thing in a real listing: no paths, no repository, another repository's
  // worktree, the repository itself, a subfolder, a path with .., a trailing slash, a . in both
  // path and repository, or relative paths. Each is refused as Nothing to remove.
  const DiskItem rows[] = {
      item({}, repo),
      item({path}, std::nullopt),
      item({foreign}, repo),
      item({repo}, repo),
      item({path + "/src"}, repo),
      item({repo + "/.claude/worktrees/../worktrees/fix"}, repo),
      item({repo + "/.claude/worktrees/fix/"}, repo),
      item({repo + "/./.claude/worktrees/fix"}, repo + "/."),
      item({"home/repo/.claude/worktrees/fix"}, "home/repo"),
  };
  for (const DiskItem& row : rows) EXPECT_EQ(remove(row), "Nothing to remove") << ::testing::PrintToString(row.paths);
  EXPECT_TRUE(present(path + "/file.txt"));
  EXPECT_TRUE(present(foreign + "/file.txt"));
  EXPECT_FALSE(present(trash));
}

TEST_F(WorktreeRemoval, OnAnotherFileSystemItLandsInThatVolumesTrash) {
  ShmFolder volume;
  if (!volume.made()) GTEST_SKIP() << "no tmpfs at /dev/shm";
  // The repository moves to the tmpfs, so its worktree lies on a different file system from the
  // home Trash.
  repo = volume / "repo";
  makeRepository(repo);
  const std::string dirty = addDirty("dirty");
  add("other");
  // With topDirectory giving the volume, the Trash used is the volume's .Trash- folder for this
  // user id.
  services.trash.topDirectory = [&](const std::string&) { return std::optional<std::string>(volume.path()); };
  const std::string own = volume / (".Trash-" + std::to_string(platform::userId()));
  const ino_t inode = inodeOf(dirty);

  EXPECT_EQ(remove(listed(dirty)), std::nullopt);
  EXPECT_FALSE(present(dirty));
  EXPECT_EQ(inodeOf(own + "/files/dirty"), inode);  // moved, never copied
  // The Path line there is relative to the volume's top: repo/.claude/worktrees/dirty.
  EXPECT_NE(readText(own + "/info/dirty.trashinfo").find("\nPath=repo/.claude/worktrees/dirty\n"), std::string::npos);
  EXPECT_FALSE(present(trash));
  EXPECT_FALSE(present(records("dirty")));
  EXPECT_TRUE(present(records("other")));
}

TEST_F(WorktreeRemoval, WhereNoTrashCanBeMadeTheWorktreeStays) {
  ShmFolder volume;
  if (!volume.made()) GTEST_SKIP() << "no tmpfs at /dev/shm";
  repo = volume / "repo";
  makeRepository(repo);
  const std::string dirty = addDirty("dirty");
  services.trash.topDirectory = [&](const std::string&) { return std::optional<std::string>(volume.path()); };
  // A file takes the place the per-user trash folder would need, so none can be made, and the
  // worktree stays with its record.
  writeFile(volume / (".Trash-" + std::to_string(platform::userId())), "not a folder\n");

  auto failure = remove(listed(dirty));
  ASSERT_TRUE(failure);
  EXPECT_EQ(*failure, "Could not move " + dirty + " to the Trash: no trash folder can be made on its file system");
  EXPECT_EQ(readText(dirty + "/file.txt"), "changed\n");
  EXPECT_TRUE(present(records("dirty") + "/gitdir"));
  EXPECT_FALSE(present(trash));
}

// Three closed sessions of one project, each folder untouched for two hours.
class ScratchRemoval : public Removal {
 protected:
  // Times are set after the writes, since creating tasks and 1.output updates the mtimes of their
  // parent folders.
  void SetUp() override {
    Removal::SetUp();
    for (const std::string& id : ids) {
      writeFile(folder(id) + "/tasks/1.output", "x\n");
      for (const std::string& path : {folder(id), folder(id) + "/tasks"})
        fs::last_write_time(path, fs::file_time_type::clock::now() - std::chrono::hours(2));
    }
  }
  std::string folder(const std::string& id) const { return scratchRoot + "/" + project + "/" + id; }

  // Paths are taken as given, so tests can pass ones that no listing would produce.
  DiskItem item(std::vector<std::string> paths) const {
    DiskItem made;
    made.id = "scratch:" + project;
    made.kind = DiskItem::Kind::scratch;
    made.paths = std::move(paths);
    return made;
  }

  const std::string project = "-home-dev-app";
  const std::vector<std::string> ids = {"0a1b2c3d-0000-4000-8000-000000000001", "0a1b2c3d-0000-4000-8000-000000000002",
                                        "0a1b2c3d-0000-4000-8000-000000000003"};
};

TEST_F(ScratchRemoval, ASessionThatCameBackKeepsItsFolder) {
  Disk::Context context;
  context.sessions = {ids[1]};
  // ids[1] is an open session, so its folder is kept, yet the result is still nullopt; the other
  // two folders go.
  EXPECT_EQ(remove(item({folder(ids[0]), folder(ids[1]), folder(ids[2])}), context), std::nullopt);
  EXPECT_FALSE(present(folder(ids[0])));
  EXPECT_TRUE(present(folder(ids[1]) + "/tasks/1.output"));
  EXPECT_FALSE(present(folder(ids[2])));

  context.sessions.clear();
  context.projects = {project};  // an open session without an ID works in the project
  // With the project in use, its session folder stays, and that still counts as success.
  EXPECT_EQ(remove(item({folder(ids[1])}), context), std::nullopt);
  EXPECT_TRUE(present(folder(ids[1])));
}

TEST_F(ScratchRemoval, AContextFromAFailedLookRemovesNothing) {
  Disk::Context blind;
  blind.failure = "no file descriptor left";
  EXPECT_EQ(remove(item({folder(ids[0])}), blind), "Could not check what is in use: no file descriptor left");
  EXPECT_TRUE(present(folder(ids[0]) + "/tasks/1.output"));
}

TEST_F(ScratchRemoval, OnlyExactSessionFoldersBelowTheScratchRoot) {
  std::vector<std::string> calls;
  // A recorder in place of the deleter shows whether any refused path got as far as deletion.
  services.deletion.deleter = [&](const std::string& root, const std::string& relative) -> std::optional<std::string> {
    calls.push_back(root + "/" + relative);
    return std::nullopt;
  };
  // The same project/id layout exists under home, so a path there exists and is refused for where
  // it lies.
  writeFile(home + "/" + project + "/" + ids[0] + "/file", "x\n");
  // Refused: a path elsewhere, the root, the project folder, a non-session name, a subfolder, an
  // extra level, a .. part, a double slash, a sibling root, the home copy, and an id whose first
  // character is not a hex digit.
  const std::vector<std::string> refused = {
      "/a",
      scratchRoot,
      scratchRoot + "/" + project,
      scratchRoot + "/" + project + "/notes",
      scratchRoot + "/" + project + "/" + ids[0] + "/tasks",
      scratchRoot + "/x/" + project + "/" + ids[0],
      scratchRoot + "/../" + project + "/" + ids[0],
      scratchRoot + "//" + project + "/" + ids[0],
      scratchRoot + "2/" + project + "/" + ids[0],
      home + "/" + project + "/" + ids[0],
      scratchRoot + "/" + project + "/g" + ids[0].substr(1),
  };
  // Left alone, and said so: a refusal is never a removal.
  for (const std::string& path : refused) {
    auto failure = remove(item({path}));
    ASSERT_TRUE(failure) << path;
    EXPECT_TRUE(failure->starts_with("Could not delete " + path + ": ")) << *failure;
  }
  EXPECT_TRUE(calls.empty()) << ::testing::PrintToString(calls);

  services.deletion.scratchRoot.reset();  // not a folder of ours alone
  // With no scratch root, scratch paths are judged against home alone and refused.
  EXPECT_EQ(remove(item({folder(ids[0])})), "Could not delete " + folder(ids[0]) +
                                                ": it lies neither below the home folder nor below the scratch root");
  EXPECT_TRUE(calls.empty());
}

// A link put in place of the project or a session folder since the listing is refused, and said so.
TEST_F(ScratchRemoval, ALinkOnTheWayIsRefusedAndTheRestGoes) {
  writeFile(home + "/Documents/keep", "keep\n");
  fs::last_write_time(home + "/Documents", fs::file_time_type::clock::now() - std::chrono::hours(2));
  fs::rename(folder(ids[1]), tmp / "aside");
  // ids[1] becomes a link to Documents; ids[0] still goes, and Documents is untouched.
  fs::create_directory_symlink(home + "/Documents", folder(ids[1]));
  EXPECT_EQ(remove(item({folder(ids[0]), folder(ids[1])})),
            "Could not delete " + folder(ids[1]) + ": a symbolic link is on the way to it");
  EXPECT_FALSE(present(folder(ids[0])));
  EXPECT_EQ(readText(home + "/Documents/keep"), "keep\n");

  fs::rename(scratchRoot + "/" + project, tmp / "project");
  // Now the project folder itself is a link, which refuses the session below it.
  fs::create_directory_symlink(tmp / "project", scratchRoot + "/" + project);
  EXPECT_EQ(remove(item({folder(ids[2])})),
            "Could not delete " + folder(ids[2]) + ": a symbolic link is on the way to it");
  EXPECT_TRUE(present(tmp / "project/" + ids[2] + "/tasks/1.output"));
}

TEST_F(ScratchRemoval, WithoutAUsableHomeNothingGoesAndTheItemFails) {
  // With home set to /, every path is refused; the message names only the first, and neither
  // folder goes.
  services.deletion.home = "/";
  EXPECT_EQ(remove(item({folder(ids[0]), folder(ids[1])})),
            "Could not delete " + folder(ids[0]) + ": nothing is deleted while the home folder is unknown or \"/\"");
  EXPECT_TRUE(present(folder(ids[0]) + "/tasks/1.output"));
  EXPECT_TRUE(present(folder(ids[1]) + "/tasks/1.output"));
}

// Cache folders in the home folder, and one that is no cache's.
class CacheRemoval : public Removal {
 protected:
  void SetUp() override {
    Removal::SetUp();
    // npm and pnpm cache layouts, plus Documents, which belongs to no cache.
    for (const char* file : {".npm/_cacache/index", "Library/Caches/pnpm/a", ".cache/pnpm/b", "Documents/keep"})
      writeFile(home + "/" + file, "x\n");
  }
  DiskItem item(std::string id, const std::vector<std::string>& relatives) const {
    DiskItem made;
    made.id = std::move(id);
    made.kind = DiskItem::Kind::cache;
    for (const std::string& relative : relatives) made.paths.push_back(home + "/" + relative);
    return made;
  }
};

TEST_F(CacheRemoval, OnlyTheCandidateFoldersOfTheNamedCache) {
  const std::string notOfIt = ": it is not a folder of that cache";
  // One foreign path in the item does not stop the rest: _cacache still goes while Documents is
  // refused.
  EXPECT_EQ(remove(item("cache:npm cache", {".npm/_cacache", "Documents"})),
            "Could not delete " + home + "/Documents" + notOfIt);
  EXPECT_FALSE(present(home + "/.npm/_cacache"));
  // Also refused: an id that names no cache, an id without the cache: prefix, and a path with a ..
  // part.
  EXPECT_EQ(remove(item("cache:Documents", {"Documents"})), "Could not delete " + home + "/Documents" + notOfIt);
  EXPECT_EQ(remove(item("pnpm store", {".cache/pnpm"})), "Could not delete " + home + "/.cache/pnpm" + notOfIt);
  EXPECT_EQ(remove(item("cache:pnpm store", {"../home/.cache/pnpm"})),
            "Could not delete " + home + "/../home/.cache/pnpm: it is not a plain absolute path");
  EXPECT_TRUE(present(home + "/Documents/keep"));
  EXPECT_TRUE(present(home + "/.cache/pnpm/b"));

  EXPECT_EQ(remove(item("cache:pnpm store", {"Library/Caches/pnpm", ".cache/pnpm"})), std::nullopt);
  EXPECT_FALSE(present(home + "/Library/Caches/pnpm"));
  EXPECT_FALSE(present(home + "/.cache/pnpm"));
  // Only the pnpm folder itself goes; its parent, Library/Caches, stays.
  EXPECT_TRUE(present(home + "/Library/Caches"));
}

TEST_F(CacheRemoval, ALinkInPlaceOfAFolderIsLeftAsItIs) {
  writeFile(home + "/Documents/pnpm/keep", "x\n");
  fs::remove_all(home + "/.cache/pnpm");
  fs::create_directory_symlink(home + "/Documents/pnpm", home + "/.cache/pnpm");
  EXPECT_EQ(remove(item("cache:pnpm store", {"Library/Caches/pnpm", ".cache/pnpm"})),
            "Could not delete " + home + "/.cache/pnpm: it is no longer a folder");
  // The other pnpm folder still goes, while the link and what it leads to stay.
  EXPECT_FALSE(present(home + "/Library/Caches/pnpm"));
  EXPECT_TRUE(fs::is_symlink(home + "/.cache/pnpm"));
  EXPECT_TRUE(present(home + "/Documents/pnpm/keep"));
}

TEST_F(CacheRemoval, OneUndeletableFolderIsReportedAndTheOthersGo) {
  // This deleter fails for one path, and its message is returned as is; the other path is still
  // deleted with platform::removeTree.
  services.deletion.deleter = [](const std::string& root, const std::string& relative) -> std::optional<std::string> {
    if (relative == "Library/Caches/pnpm") return "Could not delete " + root + "/" + relative + ": Permission denied";
    return platform::removeTree(root, relative);
  };
  EXPECT_EQ(remove(item("cache:pnpm store", {"Library/Caches/pnpm", ".cache/pnpm"})),
            "Could not delete " + home + "/Library/Caches/pnpm: Permission denied");
  EXPECT_TRUE(present(home + "/Library/Caches/pnpm/a"));
  EXPECT_FALSE(present(home + "/.cache/pnpm"));
}
