#include "platform/remove_tree.h"

#include "support/file_checks.h"
#include "support/shm_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
  const std::string base = shm.made() ? shm.path() : tmp.path();
  auto nested = [&](const std::string& name, int levels) {
    std::string path = base + "/root/" + name;
    for (int level = 0; level < levels; ++level) path += "/d";
    writeFile(path + "/file", "x\n");
  };
  nested("deep", 500);
  nested("too-deep", 600);
  writeFile(base + "/root/too-deep/beside", "x\n");

  EXPECT_EQ(platform::removeTree(base + "/root", "deep"), std::nullopt);
  EXPECT_FALSE(present(base + "/root/deep"));
  auto failure = platform::removeTree(base + "/root", "too-deep");
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("nested too deeply"), std::string::npos) << *failure;
  EXPECT_FALSE(present(base + "/root/too-deep/beside"));  // the rest still goes
}
