/*
 * Checks the guard around deletion: `Disk::allowed` splits a path into an `Allowed` root plus a
 * relative part, and `Disk::deletePaths` deletes a list through a `Disk::Deletion` and returns
 * nothing or a "Could not delete" message. In `SetUp`, files are written under home, under a
 * sibling `home2`, under `outside` and under the scratch root. A `Deletion` is then built from
 * home, the scratch root and `platform::removeTree`. `recording` swaps only the deleter for one
 * that logs its calls, so a test can see what would be removed without removing anything. The
 * files left outside the two roots must survive every test.
 */
#include "disk/deletion.h"

#include "platform/remove_tree.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;
using Allowed = Disk::Allowed;

// A home and a scratch root inside a temporary folder, with things to delete and things that
// must survive beside them.
class Deletion : public ::testing::Test {
 protected:
  void SetUp() override {
    // `home2` and `outside` sit next to the roots, so any deletion that leaks past a root would
    // show up as a missing file.
    for (const char* file : {"home/a/file", "home/b/deep/er/file", "home2/x/file", "outside/keep/file",
                             "scratch/p/s/file"})
      writeFile(tmp / file, "x\n");
    // The aggregate order is home, scratch root, deleter. The scratch root is optional, and
    // `UncheckedScratchRootCountsForNothing` resets it.
    deletion = {home, scratch, platform::removeTree};
  }

  // Every call the deleter got, as root + "/" + relative; nothing is deleted.
  Disk::Deletion recording(std::vector<std::string>& calls) {
    // Copying keeps the fixture's home and scratch root, so only the deleter differs.
    Disk::Deletion fake = deletion;
    // The lambda captures `calls` by reference, so that vector must outlive the returned
    // `Deletion`; every caller keeps both in the same scope.
    fake.deleter = [&calls](const std::string& root, const std::string& relative) -> std::optional<std::string> {
      calls.push_back(root + "/" + relative);
      return std::nullopt;
    };
    return fake;
  }

  TempFolder tmp;
  const std::string home = tmp / "home";
  const std::string scratch = tmp / "scratch";
  Disk::Deletion deletion;
};

}  // namespace

TEST_F(Deletion, OnlyPlainPathsStrictlyBelowHomeOrScratchRoot) {
  // The length 17 keeps the embedded NUL and the text after it; building the string from a C
  // string would stop at the NUL.
  const std::string nul("/a\0/../../outside", 17);
  // An accepted path yields its root and the part below it with no leading slash. Every form that
  // is not plain (the root itself, a name-prefix sibling, "..", ".", a doubled or trailing slash,
  // NUL, a relative or empty path) must yield nothing.
  const std::pair<std::string, std::optional<Allowed>> rows[] = {
      {home + "/a", Allowed{home, "a"}},
      {home + "/b/deep/er", Allowed{home, "b/deep/er"}},
      {scratch + "/p/s", Allowed{scratch, "p/s"}},
      {scratch + "/p", Allowed{scratch, "p"}},
      {home, std::nullopt},                       // home itself
      {home + "/", std::nullopt},                 // home itself, spelled with a slash
      {scratch, std::nullopt},                    // the scratch root itself
      {tmp / "home2/x", std::nullopt},            // a sibling whose name extends home's
      {home + "2", std::nullopt},                 // the sibling itself
      {home + "/../outside", std::nullopt},       // ".." climbs out
      {home + "/a/../../outside", std::nullopt},  // ".." deeper down
      {home + "/./a", std::nullopt},
      {home + "//a", std::nullopt},
      {home + "/a/", std::nullopt},
      {home + nul, std::nullopt},  // NUL would cut the path short at the system call
      {"home/a", std::nullopt},    // relative
      {"", std::nullopt},
      {tmp / "outside/keep", std::nullopt},
  };
  for (const auto& [path, expected] : rows) EXPECT_EQ(Disk::allowed(path, deletion), expected) << path;
}

TEST_F(Deletion, NothingAtAllWithoutAUsableHomeAndSaysSo) {
  for (const std::string& unusable : {std::string("/"), std::string()}) {
    std::vector<std::string> calls;
    Disk::Deletion guard = recording(calls);
    guard.home = unusable;
    // Only the first refused path is named, and no call is recorded, so even the scratch path is
    // left alone when home is unusable.
    EXPECT_EQ(Disk::deletePaths({scratch + "/p/s", home + "/a"}, guard),
              "Could not delete " + scratch + "/p/s: nothing is deleted while the home folder is unknown or \"/\"");
    EXPECT_TRUE(calls.empty()) << "home \"" << unusable << "\"";
  }
}

TEST_F(Deletion, UncheckedScratchRootCountsForNothing) {
  std::vector<std::string> calls;
  Disk::Deletion guard = recording(calls);
  guard.scratchRoot.reset();
  // Without a checked scratch root, a path below it gets the same refusal as one outside both
  // roots.
  EXPECT_EQ(Disk::deletePaths({scratch + "/p/s", home + "/a"}, guard),
            "Could not delete " + scratch + "/p/s: it lies neither below the home folder nor below the scratch root");
  // The recorded call shows how the deleter is called: root = home and relative = "a".
  EXPECT_EQ(calls, std::vector<std::string>{home + "/a"});
}

TEST_F(Deletion, RefusesWhatIsOutsideAndStillDeletesTheRest) {
  // Home itself and the sibling fail the "below" test, while the ".." form is refused earlier as
  // not plain.
  const std::pair<std::string, std::string> refused[] = {
      {home, "it lies neither below the home folder nor below the scratch root"},
      {tmp / "home2/x", "it lies neither below the home folder nor below the scratch root"},
      {home + "/../outside", "it is not a plain absolute path"},
  };
  for (const auto& [path, why] : refused)
    EXPECT_EQ(Disk::deletePaths({home + "/missing", path}, deletion), "Could not delete " + path + ": " + why);
  // One refused path in the middle does not stop the others: "a" and "p/s" go, and only the
  // refusal comes back.
  EXPECT_EQ(Disk::deletePaths({home + "/a", tmp / "home2/x", scratch + "/p/s", home + "/missing"}, deletion),
            "Could not delete " + (tmp / "home2/x") +
                ": it lies neither below the home folder nor below the scratch root");
  EXPECT_FALSE(fs::exists(home + "/a"));
  EXPECT_FALSE(fs::exists(scratch + "/p/s"));
  EXPECT_TRUE(fs::exists(home + "/b/deep/er/file"));
  EXPECT_TRUE(fs::exists(tmp / "home2/x/file"));
  EXPECT_TRUE(fs::exists(tmp / "outside/keep/file"));
  // Only the named child "p/s" is removed; its parent "p" stays.
  EXPECT_TRUE(fs::exists(scratch + "/p"));
}

TEST_F(Deletion, LinksAreRemovedAsLinks) {
  // Links inside a deleted folder point outside, so following them would destroy files in
  // `outside`.
  fs::create_directory_symlink(tmp / "outside/keep", home + "/b/deep/inner-link");
  fs::create_directory_symlink(tmp / "outside/keep", home + "/top-link");
  fs::create_symlink(tmp / "outside/keep/file", home + "/b/file-link");

  EXPECT_EQ(Disk::deletePaths({home + "/b", home + "/top-link"}, deletion), std::nullopt);
  // `symlink_status` checks the link itself; a plain `exists` would follow the link to its
  // surviving target.
  EXPECT_FALSE(fs::exists(fs::symlink_status(home + "/b")));
  EXPECT_FALSE(fs::exists(fs::symlink_status(home + "/top-link")));
  EXPECT_TRUE(fs::exists(tmp / "outside/keep/file"));
}

TEST_F(Deletion, NeverThroughALinkOnTheWay) {
  // `home/via/keep` lies below home as text but reaches `outside` through the link; the deletion
  // must fail and say so.
  fs::create_directory_symlink(tmp / "outside", home + "/via");
  auto failure = Disk::deletePaths({home + "/via/keep"}, deletion);
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("symbolic link"), std::string::npos) << *failure;
  EXPECT_TRUE(fs::exists(tmp / "outside/keep/file"));
}

TEST_F(Deletion, OneUndeletablePathOfThree) {
  writeFile(home + "/c/file", "x\n");
  Disk::Deletion failing = deletion;
  // The deleter fails for "b" and "c" and removes everything else for real.
  failing.deleter = [&](const std::string& root, const std::string& relative) -> std::optional<std::string> {
    if (relative == "b" || relative == "c") return "Could not delete " + relative;
    return platform::removeTree(root, relative);
  };
  // Two paths fail, and the message of the first one, "b", is returned. The paths after it are
  // still deleted.
  EXPECT_EQ(Disk::deletePaths({home + "/b", home + "/a", scratch + "/p/s", home + "/c"}, failing),
            "Could not delete b");
  EXPECT_FALSE(fs::exists(home + "/a"));
  EXPECT_FALSE(fs::exists(scratch + "/p/s"));
  EXPECT_TRUE(fs::exists(home + "/b/deep/er/file"));
}
