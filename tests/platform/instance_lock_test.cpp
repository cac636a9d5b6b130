// The lock that says which copy of the tray application runs, and the private folder it lives in.
#include "platform/instance_lock.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using State = platform::InstanceLock::State;

// The lock is released when its object is destroyed: the first lock is taken, a second object on
// the same path reports heldElsewhere while the first lives, and once the first is reset a fresh
// object takes it again.
TEST(InstanceLock, OneHolderAtATimeUntilItLetsGo) {
  TempFolder folder;
  const std::string path = folder / "copy.lock";
  // Held through a unique_ptr so that reset can destroy it partway through the test and free the
  // path for the third attempt.
  auto first = std::make_unique<platform::InstanceLock>(path);
  EXPECT_EQ(first->state(), State::taken);
  // A temporary that tries the same path and is destroyed at the end of the statement, so it never
  // holds the lock past this check.
  EXPECT_EQ(platform::InstanceLock(path).state(), State::heldElsewhere);
  first.reset();
  EXPECT_EQ(platform::InstanceLock(path).state(), State::taken);
}

TEST(InstanceLock, NothingButARegularFileIsLocked) {
  TempFolder folder;
  writeFile(folder / "target", "");
  // The link leads to a regular file, so it is the link itself that is refused, not what it points
  // at.
  fs::create_symlink(folder / "target", folder / "link");
  fs::create_directory(folder / "folder");
  // "missing/copy.lock" has no parent folder, so there is nothing to open or create there; all
  // three names must give unavailable.
  for (const std::string name : {"link", "folder", "missing/copy.lock"})
    EXPECT_EQ(platform::InstanceLock(folder / name).state(), State::unavailable) << name;
}

// lstat reads the path itself without following a link, so a link shows as a link. A failed call
// gives 0, which never equals S_IFDIR | 0700.
mode_t modeOf(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

// An absolute XDG value naming a folder of mode 0700 is used as it is. A folder writable by
// others, a relative value or no value at all falls back to <tmp>/tavlin-<uid>, which is made a
// directory of mode 0700.
TEST(RuntimeFolder, OursWhenPrivateElseOneOfOurOwnInTmp) {
  TempFolder tmp;
  const std::uint32_t uid = ::getuid();
  const std::string fallback = tmp / ("tavlin-" + std::to_string(uid));
  // "run" becomes the private candidate (0700) and "shared" the one anyone may write (0777).
  fs::create_directory(tmp / "run");
  ::chmod((tmp / "run").c_str(), 0700);
  fs::create_directory(tmp / "shared");
  ::chmod((tmp / "shared").c_str(), 0777);
  struct Row {
    const char* what;
    const char* xdg;
    std::string folder;
  };
  const std::string run = tmp / "run", shared = tmp / "shared";
  const Row rows[] = {
      {"private", run.c_str(), run},
      {"writable by others", shared.c_str(), fallback},
      {"relative", "run", fallback},
      {"unset", nullptr, fallback},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(platform::runtimeFolder(row.xdg, uid, tmp / "cache", tmp.path()), row.folder) << row.what;
    // Only the fallback rows check the mode. The whole st_mode is compared, so a link or a mode
    // other than exactly 0700 fails.
    if (row.folder != fallback) continue;
    EXPECT_EQ(modeOf(fallback), S_IFDIR | 0700) << row.what;
  }
  EXPECT_FALSE(fs::exists(tmp / "cache")) << "the cache folder is made only when needed";
}

// Anyone may take <tmp>/tavlin-<uid> first: the user's own cache folder serves instead, the same
// for every start, so that a later start still finds the running copy.
TEST(RuntimeFolder, SomeoneElsesFolderInTmpLeavesItForOneInTheCacheFolder) {
  const std::uint32_t uid = ::getuid();
  enum class Taken { writableByOthers, linkToAPrivateFolder, file, anotherUsers };
  // Each way another user could have claimed the tmp name first: a folder anyone may write, a link
  // (even to a private folder), a plain file, or a private folder owned by someone else.
  for (const Taken taken : {Taken::writableByOthers, Taken::linkToAPrivateFolder, Taken::file, Taken::anotherUsers}) {
    const int what = static_cast<int>(taken);
    // chown to a different uid succeeds only for root, so an unprivileged run skips that case.
    if (taken == Taken::anotherUsers && ::geteuid() != 0) continue;  // only root gives a folder away
    TempFolder tmp;
    const std::string place = tmp / ("tavlin-" + std::to_string(uid)), elsewhere = tmp / "elsewhere";
    fs::create_directory(elsewhere);
    ::chmod(elsewhere.c_str(), 0700);
    if (taken == Taken::linkToAPrivateFolder) fs::create_symlink(elsewhere, place);
    if (taken == Taken::file) writeFile(place, "");
    if (taken == Taken::writableByOthers || taken == Taken::anotherUsers) {
      fs::create_directory(place);
      ::chmod(place.c_str(), taken == Taken::writableByOthers ? 0777 : 0700);
    }
    if (taken == Taken::anotherUsers) {
      // uid + 1 stands for a user other than the caller. The gid of -1 leaves the group unchanged.
      ASSERT_EQ(::chown(place.c_str(), uid + 1, static_cast<gid_t>(-1)), 0);
    }
    fs::create_directory(tmp / "home");
    const std::string cache = tmp / "home/.cache", ours = cache + "/tavlin";

    // Every case lands on <cache>/tavlin. Both it and the cache folder are created with mode 0700.
    EXPECT_EQ(platform::runtimeFolder(nullptr, uid, cache, tmp.path()), ours) << what;
    EXPECT_EQ(modeOf(cache), S_IFDIR | 0700) << what;
    EXPECT_EQ(modeOf(ours), S_IFDIR | 0700) << what;
    // A second call must accept the folder the first one made and give the same path.
    EXPECT_EQ(platform::runtimeFolder(nullptr, uid, cache, tmp.path()), ours) << what << ", a second time";
    // Nothing was created through the link, inside the folder it points at.
    EXPECT_TRUE(fs::is_empty(elsewhere)) << what;
  }
}

// Where the cache folder cannot be trusted either, nothing is.
TEST(RuntimeFolder, NoneWhenNeitherTmpNorTheCacheFolderIsOurs) {
  TempFolder tmp;
  const std::uint32_t uid = ::getuid();
  const std::string place = tmp / ("tavlin-" + std::to_string(uid));
  // The tmp name is a link, so the tmp choice is ruled out for every cache candidate below.
  fs::create_symlink(tmp.path(), place);
  fs::create_directory(tmp / "home");
  fs::create_directory(tmp / "shared");
  ::chmod((tmp / "shared").c_str(), 0777);
  fs::create_directory(tmp / "shared/tavlin");
  ::chmod((tmp / "shared/tavlin").c_str(), 0777);
  writeFile(tmp / "home/file", "");
  // The candidates are an empty string, a relative path, a folder writable by others that holds a
  // writable "tavlin", a plain file, and a path under a missing folder. Each must give "".
  for (const std::string& cache : {std::string(), std::string("home/.cache"), tmp / "shared", tmp / "home/file",
                                  tmp / "missing/.cache"})
    EXPECT_EQ(platform::runtimeFolder(nullptr, uid, cache, tmp.path()), "") << cache;
}

}  // namespace
