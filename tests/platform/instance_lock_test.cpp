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

TEST(InstanceLock, OneHolderAtATimeUntilItLetsGo) {
  TempFolder folder;
  const std::string path = folder / "copy.lock";
  auto first = std::make_unique<platform::InstanceLock>(path);
  EXPECT_EQ(first->state(), State::taken);
  EXPECT_EQ(platform::InstanceLock(path).state(), State::heldElsewhere);
  first.reset();
  EXPECT_EQ(platform::InstanceLock(path).state(), State::taken);
}

TEST(InstanceLock, NothingButARegularFileIsLocked) {
  TempFolder folder;
  writeFile(folder / "target", "");
  fs::create_symlink(folder / "target", folder / "link");
  fs::create_directory(folder / "folder");
  for (const std::string name : {"link", "folder", "missing/copy.lock"})
    EXPECT_EQ(platform::InstanceLock(folder / name).state(), State::unavailable) << name;
}

TEST(RuntimeFolder, OursWhenPrivateElseOneOfOurOwnInTmp) {
  TempFolder tmp;
  const std::uint32_t uid = ::getuid();
  const std::string fallback = tmp / ("tavlin-" + std::to_string(uid));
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
    EXPECT_EQ(platform::runtimeFolder(row.xdg, uid, tmp.path()), row.folder) << row.what;
    if (row.folder != fallback) continue;
    struct stat info {};
    ASSERT_EQ(::lstat(fallback.c_str(), &info), 0) << row.what;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << row.what;
  }
  // Someone else's folder in its place is never taken for ours.
  ::chmod(fallback.c_str(), 0777);
  EXPECT_EQ(platform::runtimeFolder(nullptr, uid, tmp.path()), "");
  fs::remove(fallback);
  fs::create_symlink(run, fallback);
  EXPECT_EQ(platform::runtimeFolder(nullptr, uid, tmp.path()), "");
}

}  // namespace
