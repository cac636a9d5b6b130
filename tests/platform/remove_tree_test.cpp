/*
 * Tests removeTree, which deletes an item named relative to a root folder and returns nullopt on
 * success or a failure message. It checks that links are deleted and never followed, that a
 * missing item counts as success, that paths through links or written unplainly are refused, and
 * that depth is limited. It also checks that other mounts are never entered, and that the
 * descriptor-based removeTreeIn and removeHeldFolder reach only the folder they hold. The callback
 * given to removeTreeIn and removeHeldFolder runs with each folder's path as it is opened, which
 * lets a test swap entries in mid-deletion.
 */
#include "platform/remove_tree.h"

#include "support/file_checks.h"
#include "support/shm_folder.h"
#include "support/temp_folder.h"
#include "support/test_mount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TEST(RemoveTree, DeletesWholeTreesFilesAndLinks) {
  TempFolder tmp;
  for (const char* file : {"root/tree/a/b/c/file", "root/tree/a/other", "root/tree/.hidden", "root/file"})
    writeFile(tmp / file, "x\n");
  fs::create_directories(tmp / "root/tree/empty/deeper");
  fs::create_directories(tmp / "outside/keep");
  fs::create_directory_symlink(tmp / "outside/keep", tmp / "root/tree/a/link");
  fs::create_symlink(tmp / "gone", tmp / "root/tree/dangling");
  fs::create_directory_symlink(tmp / "outside", tmp / "root/top-link");

  EXPECT_EQ(platform::removeTree(tmp / "root", "tree"), std::nullopt);
  EXPECT_EQ(platform::removeTree(tmp / "root", "file"), std::nullopt);
  EXPECT_EQ(platform::removeTree(tmp / "root", "top-link"), std::nullopt);
  // A missing item, even one below a missing folder, is not a failure.
  EXPECT_EQ(platform::removeTree(tmp / "root", "missing"), std::nullopt);
  EXPECT_EQ(platform::removeTree(tmp / "root", "missing/below"), std::nullopt);
  EXPECT_TRUE(fs::is_empty(tmp / "root"));
  EXPECT_TRUE(present(tmp / "outside/keep"));
}

TEST(RemoveTree, RefusesLinksOnTheWayAndUnplainPaths) {
  TempFolder tmp;
  writeFile(tmp / "outside/keep/file", "x\n");
  writeFile(tmp / "root/real/file", "x\n");
  fs::create_directory_symlink(tmp / "outside", tmp / "root/via");

  // root/via is a link, so both items lie behind it. The message gives the joined path and not the
  // link's target.
  for (const char* relative : {"via/keep", "via/keep/file"}) {
    auto failure = platform::removeTree(tmp / "root", relative);
    ASSERT_TRUE(failure) << relative;
    EXPECT_EQ(*failure, "Could not delete " + (tmp / "root/") + relative + ": it lies behind a symbolic link");
  }
  for (const char* relative : {"", "real/", "/real", "real/../real", "./real", "real//file"})
    EXPECT_TRUE(platform::removeTree(tmp / "root", relative)) << relative;
  EXPECT_TRUE(present(tmp / "outside/keep/file"));
  EXPECT_TRUE(present(tmp / "root/real/file"));
}

TEST(RemoveTree, DeepTreesGoUpToALimit) {
  // On tmpfs where there is one: a disk file system may take seconds over a thousand folders.
  ShmFolder shm;
  TempFolder tmp;
  // If no tmpfs folder could be made, the test runs in an ordinary temporary folder instead.
  const std::string base = shm.made() ? shm.path() : tmp.path();
  auto nested = [&](const std::string& name, int levels) {
    std::string path = base + "/root/" + name;
    for (int level = 0; level < levels; ++level) path += "/d";
    writeFile(path + "/file", "x\n");
  };
  // The deep tree has 501 nested folders and the too-deep tree 601, so the limit lies between
  // these depths.
  nested("deep", 500);
  nested("too-deep", 600);
  writeFile(base + "/root/too-deep/beside", "x\n");

  EXPECT_EQ(platform::removeTree(base + "/root", "deep"), std::nullopt);
  EXPECT_FALSE(present(base + "/root/deep"));
  auto failure = platform::removeTree(base + "/root", "too-deep");
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("nested too deeply"), std::string::npos) << *failure;
  // The depth failure does not stop the rest of the item from being deleted.
  EXPECT_FALSE(present(base + "/root/too-deep/beside"));  // the rest still goes
}

TEST(RemoveTree, NeverEntersAnotherMount) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to mount";
  TempFolder tmp;
  writeFile(tmp / "precious/file", "keep\n");
  for (const char* file : {"root/bound/mnt/.keep", "root/bound/beside/file", "root/tmpfs/mnt/.keep", "root/whole/file"})
    writeFile(tmp / file, "x\n");
  // A bind mount of a folder of the same file system has the same device: only the mount tells.
  std::vector<TestMount> mounts;
  mounts.push_back(TestMount::bind(tmp / "precious", tmp / "root/bound/mnt"));
  // If the first bind mount cannot be made, the whole test is skipped rather than failed.
  if (!mounts.back().made()) GTEST_SKIP() << mounts.back().failure();
  mounts.push_back(TestMount::tmpfs(tmp / "root/tmpfs/mnt"));
  ASSERT_TRUE(mounts.back().made()) << mounts.back().failure();
  writeFile(tmp / "root/tmpfs/mnt/file", "keep\n");
  // Here the item itself is the mount point, not a folder inside it.
  mounts.push_back(TestMount::bind(tmp / "precious", tmp / "root/whole"));
  ASSERT_TRUE(mounts.back().made()) << mounts.back().failure();

  // Each row pairs the item to delete with the mount point its failure message must name.
  const std::pair<const char*, const char*> rows[] = {
      {"bound", "bound/mnt"}, {"tmpfs", "tmpfs/mnt"}, {"whole", "whole"}};
  for (const auto& [item, mountPoint] : rows)
    EXPECT_EQ(platform::removeTree(tmp / "root", item),
              "Could not delete " + (tmp / "root/") + mountPoint + ": another file system is mounted there");
  EXPECT_FALSE(present(tmp / "root/bound/beside"));  // the rest of the item still goes
  EXPECT_EQ(readText(tmp / "precious/file"), "keep\n");
  // Neither bind-mounted nor tmpfs contents were touched.
  EXPECT_EQ(readText(tmp / "root/tmpfs/mnt/file"), "keep\n");
}

// Through an open folder, the deletion reaches only what lies below it: a link put in place of
// that folder, or of the item, after it was opened leads nowhere.
TEST(RemoveTree, BelowAnOpenFolderALinkSwappedInLeadsNowhere) {
  TempFolder tmp;
  for (const char* file : {"root/tree/a/file", "root/tree/b/file", "outside/tree/a/file", "outside/tree/b/file"})
    writeFile(tmp / file, "x\n");
  auto root = platform::Folder::open(tmp / "root");
  ASSERT_TRUE(root);
  std::vector<std::string> opened;
  // On the first opened folder, the callback moves the real root away and puts a link to outside
  // at its name. root still holds the original folder, so deletion goes on in moved.
  auto swapRoot = [&](const std::string& path) {
    if (opened.empty()) {
      fs::rename(tmp / "root", tmp / "moved");
      fs::create_directory_symlink(tmp / "outside", tmp / "root");
    }
    opened.push_back(path);
  };

  EXPECT_EQ(platform::removeTreeIn(*root, "tree", tmp / "root/tree", swapRoot), std::nullopt);
  // Only the tree itself must come first; the order of a and b is not fixed, so they are sorted.
  std::sort(opened.begin() + 1, opened.end());
  EXPECT_EQ(opened, (std::vector<std::string>{tmp / "root/tree", tmp / "root/tree/a", tmp / "root/tree/b"}));
  // The held root was emptied through its descriptor, while the swapped-in link's target kept its
  // files.
  EXPECT_TRUE(fs::is_empty(tmp / "moved"));
  EXPECT_TRUE(present(tmp / "outside/tree/a/file"));
  EXPECT_TRUE(present(tmp / "outside/tree/b/file"));

  // Names that are empty, ".", ".." or contain a slash are refused. The name doubles as the path
  // for messages here.
  for (const char* name : {"", ".", "..", "a/b"}) EXPECT_TRUE(platform::removeTreeIn(*root, name, name)) << name;
}

// A folder held open is deleted through its descriptor, and its name only while the name still
// holds it: whatever is put at the name goes nowhere.
TEST(RemoveTree, AHeldFolderGoesOnlyAsItself) {
  TempFolder tmp;
  for (const char* file : {"holder/item/a/file", "holder/item/b/file", "elsewhere/keep"}) writeFile(tmp / file, "x\n");
  std::optional<platform::Folder> holder = platform::Folder::open(tmp / "holder");
  std::optional<platform::Folder> item = holder->child("item");
  ASSERT_TRUE(item);
  const std::string path = tmp / "holder/item";

  // The item is moved away and a link takes its name before the call, so removeHeldFolder refuses
  // and the moved folder keeps its file.
  fs::rename(path, tmp / "moved");
  fs::create_directory_symlink(tmp / "elsewhere", path);
  EXPECT_EQ(platform::removeHeldFolder(*holder, "item", *item, path),
            "Could not delete " + path + ": it was moved away before its deletion");
  EXPECT_TRUE(present(tmp / "moved/a/file"));

  // Moved away while it is being emptied: it is emptied all the same, and what took its name stays.
  fs::remove(path);
  fs::rename(tmp / "moved", path);
  int opened = 0;
  // On the second opened folder, the held item is renamed away mid-deletion and a new folder with
  // a file takes its name.
  auto swap = [&](const std::string&) {
    if (++opened != 2) return;
    fs::rename(path, tmp / "moved");
    fs::create_directory(path);
    writeFile(path + "/new", "new\n");
  };
  EXPECT_EQ(platform::removeHeldFolder(*holder, "item", *item, path, swap),
            "Could not delete " + path + ": it was moved away while it was deleted");
  // The held folder was still emptied through its descriptor, but as it no longer sat at the name,
  // it stays as moved. The new folder is kept.
  EXPECT_TRUE(fs::is_empty(tmp / "moved"));
  EXPECT_EQ(readText(path + "/new"), "new\n");
  EXPECT_EQ(readText(tmp / "elsewhere/keep"), "x\n");

  // A child opened afresh holds the folder that now sits at the name, so it deletes normally.
  std::optional<platform::Folder> fresh = holder->child("item");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(platform::removeHeldFolder(*holder, "item", *fresh, path), std::nullopt);
  EXPECT_FALSE(present(path));
}
