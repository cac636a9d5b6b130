/*
 * Checks `FolderSize::measure`, which sums the allocated space of regular files under some paths.
 * A file with several hard links counts once, and only when all of its links were found inside the
 * measured paths; symbolic links are neither followed nor counted. `reference` computes the same
 * sum by a plain sequential walk, so bigger trees can be compared against it. The fixture's `link`
 * makes hard links inside a `TempFolder`, and `measure` turns relative names into paths there.
 * Missing paths, files and unreadable folders add nothing instead of failing.
 */
#include "disk/folder_size.h"

#include "support/temp_folder.h"
#include "support/throwaway_user.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::uint64_t allocated(const std::string& path) {
  struct stat status;
  if (::lstat(path.c_str(), &status) != 0) ADD_FAILURE() << "no " << path;
  // `st_blocks` counts 512-byte units, so this is the space actually allocated rather than the
  // file length.
  return static_cast<std::uint64_t>(status.st_blocks) * 512;
}

// Several blocks of real data, so every file holds allocated space.
std::string data(std::size_t size) { return std::string(size, 'x'); }

// The same sum by a plain sequential walk: every regular file once per (device, inode), counted
// only when all of its links were met.
std::uint64_t reference(const std::vector<std::string>& roots) {
  // `met` counts the names found in the walk, `names` is the file's link count, and `bytes` is its
  // allocated space.
  struct Seen { std::uint64_t met = 0, names = 0, bytes = 0; };
  std::unordered_map<std::string, Seen> seen;
  for (const std::string& root : roots) {
    std::error_code error;
    // A root that is a link or not a folder is skipped, matching how `measure` treats such roots.
    if (fs::is_symlink(root, error) || !fs::is_directory(root, error)) continue;
    for (const auto& entry : fs::recursive_directory_iterator(root, error)) {
      struct stat status;
      if (::lstat(entry.path().c_str(), &status) != 0 || !S_ISREG(status.st_mode)) continue;
      // Keying by device and inode merges every name of one file.
      Seen& file = seen[std::to_string(status.st_dev) + ":" + std::to_string(status.st_ino)];
      file.names = status.st_nlink;
      file.bytes = static_cast<std::uint64_t>(status.st_blocks) * 512;
      ++file.met;
    }
  }
  std::uint64_t sum = 0;
  for (const auto& [id, file] : seen)
    if (file.met >= file.names) sum += file.bytes;
  return sum;
}

class FolderSizeTest : public ::testing::Test {
 protected:
  void link(const std::string& from, const std::string& to) {
    fs::create_directories(fs::path(temp / to).parent_path());
    fs::create_hard_link(temp / from, temp / to);
  }
  std::uint64_t measure(const std::vector<std::string>& relative) {
    std::vector<std::string> paths;
    for (const std::string& path : relative) paths.push_back(temp / path);
    return FolderSize::measure(paths);
  }

  TempFolder temp;
};

}  // namespace

TEST_F(FolderSizeTest, HardLinksCountOnceAndOnlyWhenAllLinksAreInside) {
  writeFile(temp / "a/plain", data(9000));
  writeFile(temp / "a/both", data(20000));
  // Both names lie in "a", so the file counts once; "shared" has a name outside and counts not at
  // all.
  link("a/both", "a/deeper/both-again");
  writeFile(temp / "a/shared", data(40000));
  link("a/shared", "outside/shared");
  EXPECT_EQ(measure({"a"}), allocated(temp / "a/plain") + allocated(temp / "a/both"));
  EXPECT_EQ(measure({"a"}), reference({temp / "a"}));
}

TEST_F(FolderSizeTest, LinkSplitBetweenTwoFoldersCountsOnlyWhenBothAreMeasured) {
  writeFile(temp / "a/file", data(30000));
  link("a/file", "b/file");
  writeFile(temp / "b/own", data(5000));
  std::uint64_t file = allocated(temp / "a/file"), own = allocated(temp / "b/own");
  // "a/file" alone adds nothing, because its other name lies in "b". Measured together, the file
  // counts once, whatever the order of the roots.
  EXPECT_EQ(measure({"a"}), 0u);
  EXPECT_EQ(measure({"b"}), own);
  EXPECT_EQ(measure({"a", "b"}), file + own);
  EXPECT_EQ(measure({"b", "a"}), file + own);
}

TEST_F(FolderSizeTest, SymbolicLinksAreNeitherFollowedNorCounted) {
  writeFile(temp / "big/huge", data(1 << 20));
  writeFile(temp / "a/small", data(3000));
  fs::create_directory_symlink(temp / "big", temp / "a/to-big");
  fs::create_symlink(temp / "big/huge", temp / "a/to-huge");
  EXPECT_EQ(measure({"a"}), allocated(temp / "a/small"));
  // A measured path that is itself a link frees nothing when removed.
  EXPECT_EQ(measure({"a/to-big"}), 0u);
}

TEST_F(FolderSizeTest, NothingToWalkMeasuresZero) {
  writeFile(temp / "plain-file", data(8000));
  fs::create_directory(temp / "empty");
  EXPECT_EQ(FolderSize::measure({}), 0u);
  // A missing path, a plain file, an empty folder and a path below a file all give 0 without
  // failing.
  for (const char* path : {"missing", "plain-file", "empty", "plain-file/below"})
    EXPECT_EQ(measure({path}), 0u) << path;
}

TEST_F(FolderSizeTest, HiddenFilesAndFoldersCount) {
  writeFile(temp / "a/.hidden", data(4000));
  writeFile(temp / "a/.folder/.deeper/file", data(12000));
  // A name starting with two dots is an ordinary file and is counted.
  writeFile(temp / "a/..dots", data(6000));
  EXPECT_EQ(measure({"a"}),
            allocated(temp / "a/.hidden") + allocated(temp / "a/.folder/.deeper/file") + allocated(temp / "a/..dots"));
}

TEST_F(FolderSizeTest, EmptyAndSpecialFilesAddNothing) {
  writeFile(temp / "a/empty", "");
  // A pipe and an empty file hold no allocated blocks.
  ASSERT_EQ(::mkfifo((temp / "a/pipe").c_str(), 0600), 0);
  writeFile(temp / "a/real", data(5000));
  EXPECT_EQ(measure({"a"}), allocated(temp / "a/real"));
}

// Wide and deep enough that every thread of the pool takes part, with links met by different
// threads in either order; run a few times so an ordering fault shows.
TEST_F(FolderSizeTest, LargeTreeMatchesASequentialWalk) {
  for (int top = 0; top < 8; ++top)
    for (int mid = 0; mid < 8; ++mid)
      for (int file = 0; file < 10; ++file) {
        std::string path = "tree/t" + std::to_string(top) + "/m" + std::to_string(mid) + "/f" + std::to_string(file);
        // The `% 17` varies the sizes from 100 to 100 + 997 × 16 = 16052 bytes.
        writeFile(temp / path, data(100 + 997 * ((top * 80 + mid * 10 + file) % 17)));
        // Every third file gets a second name inside the tree, and file 7 gets one in "elsewhere",
        // so file 7 counts only when "elsewhere" is measured too.
        if (file % 3 == 0) link(path, "tree/links/t" + std::to_string(top) + "/l" + std::to_string(mid * 10 + file));
        if (file == 7) link(path, "elsewhere/" + std::to_string(top) + "-" + std::to_string(mid));
      }
  writeFile(temp / "tree/deep/a/b/c/d/e/f/g/h/i/j/bottom", data(70000));
  std::uint64_t expected = reference({temp / "tree"});
  // A nonzero sum rules out passing with two empty results.
  ASSERT_GT(expected, 0u);
  for (int run = 0; run < 5; ++run) EXPECT_EQ(measure({"tree"}), expected);
  // Adding "elsewhere" makes the file-7 files count.
  EXPECT_EQ(measure({"tree", "elsewhere"}), reference({temp / "tree", temp / "elsewhere"}));
}

// Root reads every folder, so as root the walk runs as a throwaway user.
TEST_F(FolderSizeTest, UnreadableSubfolderIsSkipped) {
  std::unique_ptr<ThrowawayUser> user;
  std::string root = temp.path();
  // The euid check replaces `root` with the throwaway user's home only when running as root.
  if (::geteuid() == 0) {
    user = std::make_unique<ThrowawayUser>();
    ASSERT_EQ(user->failure(), "");
    root = user->home();
  }
  writeFile(root + "/a/readable", data(5000));
  writeFile(root + "/a/closed/inside", data(9000));
  if (user) user->own(root + "/a");
  fs::permissions(root + "/a/closed", fs::perms::none);
  const auto walk = [&] { return std::to_string(FolderSize::measure({root + "/a"})); };
  // `call` runs the walk as the throwaway user and passes the result back as a string.
  const std::optional<std::string> size = user ? user->call(walk) : walk();
  // Restoring the permissions lets the folder's contents be listed and removed afterwards.
  fs::permissions(root + "/a/closed", fs::perms::owner_all);
  EXPECT_EQ(size, std::to_string(allocated(root + "/a/readable")));
}
