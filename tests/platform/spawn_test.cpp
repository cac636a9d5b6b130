#include "platform/spawn.h"

#include "platform/dir_listing.h"
#include "support/stuck_mount.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using platform::PipedStream;
using platform::spawn;
using platform::SpawnRequest;
using platform::SpawnResult;

namespace {

SpawnRequest shell(const std::string& script, PipedStream piped = PipedStream::output,
                   std::chrono::milliseconds limit = platform::kSpawnTimeLimit) {
  return {"/bin/sh", {"-c", script}, {}, piped, limit};
}

// The pipes that each running `sleep` child of ours holds.
std::vector<int> pipesOfSleepingChildren() {
  std::vector<int> pipes;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
    std::ifstream children(task.path() / "children");
    for (std::string child; children >> child;) {
      std::ifstream comm("/proc/" + child + "/comm");
      std::string name;
      if (!std::getline(comm, name) || name != "sleep") continue;
      int count = 0;
      for (const auto& fd : std::filesystem::directory_iterator("/proc/" + child + "/fd", error))
        count += std::filesystem::read_symlink(fd.path(), error).string().starts_with("pipe:");
      pipes.push_back(count);
    }
  }
  return pipes;
}

// Polls until done holds, for at most 30 seconds.
bool waitUntil(const std::function<bool()>& done) {
  for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(10ms);
  return done();
}

double secondsOf(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

TEST(Spawn, PipesOneStreamAndDiscardsTheOther) {
  const std::string script = "echo out; echo err >&2";
  EXPECT_EQ(spawn(shell(script, PipedStream::output)).output, "out\n");
  EXPECT_EQ(spawn(shell(script, PipedStream::error)).output, "err\n");
  EXPECT_EQ(spawn(shell(script, PipedStream::both)).output, "out\nerr\n");
}

TEST(Spawn, ReportsExitStatusOrSignal) {
  const SpawnResult clean = spawn(shell("exit 0"));
  EXPECT_EQ(clean.exitStatus, 0);
  EXPECT_EQ(clean.signal, std::nullopt);
  EXPECT_EQ(spawn(shell("exit 3")).exitStatus, 3);
  const SpawnResult killed = spawn(shell("echo before; kill -TERM $$"));
  EXPECT_EQ(killed.exitStatus, std::nullopt);
  EXPECT_EQ(killed.signal, SIGTERM);
  EXPECT_EQ(killed.output, "before\n");
  EXPECT_FALSE(killed.timedOut);
}

TEST(Spawn, LaunchErrorsAreReadable) {
  TempFolder folder;
  writeFile(folder / "not-executable", "#!/bin/sh\n");
  ::chmod((folder / "not-executable").c_str(), 0644);

  const SpawnResult missing = spawn({folder / "missing", {}});
  ASSERT_TRUE(missing.launchError);
  EXPECT_EQ(*missing.launchError, folder / "missing" + ": No such file or directory");
  const SpawnResult refused = spawn({folder / "not-executable", {}});
  ASSERT_TRUE(refused.launchError);
  EXPECT_EQ(*refused.launchError, folder / "not-executable" + ": Permission denied");
  // Never looked up on a search path or resolved against the working folder.
  const SpawnResult relative = spawn({"sh", {"-c", "echo hi"}});
  ASSERT_TRUE(relative.launchError);
  EXPECT_EQ(*relative.launchError, "\"sh\" is not an absolute path");
  EXPECT_EQ(relative.output, "");
}

TEST(Spawn, TimeLimitKillsAndKeepsWhatWasPrinted) {
  SpawnResult silent, partial, closed;
  // A child that prints nothing, one that printed a line first, and one that closed its output
  // but keeps running: each must end at the limit.
  const double seconds = secondsOf([&] {
    silent = spawn({"/bin/sleep", {"10"}, {}, PipedStream::output, 200ms});
    partial = spawn(shell("echo partial; exec /bin/sleep 10", PipedStream::output, 200ms));
    closed = spawn(shell("exec >&-; exec /bin/sleep 10", PipedStream::output, 200ms));
  });
  EXPECT_LT(seconds, 5.0);
  for (const SpawnResult* result : {&silent, &partial, &closed}) {
    EXPECT_TRUE(result->timedOut);
    EXPECT_EQ(result->signal, SIGKILL);
    EXPECT_EQ(result->exitStatus, std::nullopt);
  }
  EXPECT_EQ(silent.output, "");
  EXPECT_EQ(partial.output, "partial\n");
}

TEST(Spawn, ParallelCallsDoNotShareTheirPipes) {
  // Quick calls run back to back on several threads while slow children start. A quick call's
  // pipe inherited by a slow child shows as one more pipe in that child than a lone one holds.
  const auto slowChild = [] { return spawn({"/bin/sleep", {"10"}, {}, PipedStream::output, 2500ms}); };
  auto lone = std::async(std::launch::async, slowChild);
  ASSERT_TRUE(waitUntil([] { return pipesOfSleepingChildren().size() == 1; }));
  const int alone = pipesOfSleepingChildren().front();

  std::atomic<bool> stop{false};
  std::vector<std::future<void>> quick;
  for (int thread = 0; thread < 8; ++thread)
    quick.push_back(std::async(std::launch::async, [&stop] {
      while (!stop) spawn({"/bin/true", {}});
    }));
  std::vector<std::future<SpawnResult>> slow;
  for (int thread = 0; thread < 4; ++thread) slow.push_back(std::async(std::launch::async, slowChild));
  EXPECT_TRUE(waitUntil([] { return pipesOfSleepingChildren().size() == 5; }));
  stop = true;
  for (const int pipes : pipesOfSleepingChildren()) EXPECT_EQ(pipes, alone);
  for (auto& calls : quick) calls.get();
  for (auto& result : slow) EXPECT_TRUE(result.get().timedOut);
  EXPECT_TRUE(lone.get().timedOut);
}

// The child starts in the very folder that was opened, even after its path was swapped for a link.
TEST(Spawn, StartsInAnOpenedFolder) {
  TempFolder temp;
  std::filesystem::create_directories(temp / "opened");
  std::optional<platform::Folder> folder = platform::Folder::openBelow(temp / "opened", {});
  ASSERT_TRUE(folder);
  std::filesystem::rename(temp / "opened", temp / "moved");
  std::filesystem::create_directory_symlink(temp.path(), temp / "opened");
  SpawnRequest request = shell("pwd -P");
  request.workingFolder = folder->descriptor();
  EXPECT_EQ(spawn(request).output, temp / "moved" + "\n");
}

TEST(Spawn, ChildInheritsNoDescriptorBeyondTheStandardThree) {
  TempFolder folder;
  const std::string marker = folder / "open-without-cloexec";
  const int fd = ::open(marker.c_str(), O_WRONLY | O_CREAT, 0600);  // deliberately inheritable
  ASSERT_GE(fd, 0);
  const SpawnResult seen = spawn({"/usr/bin/readlink", {"/proc/self/fd/" + std::to_string(fd)}});
  ::close(fd);
  EXPECT_EQ(seen.output.find(marker), std::string::npos) << seen.output;
}

TEST(Spawn, AFloodingChildIsKilledAtTheOutputLimit) {
  constexpr std::size_t kLimit = 1 << 20;
  SpawnResult flood, exact;
  const double seconds = secondsOf([&] {
    flood = spawn({"/usr/bin/yes", {}, {}, PipedStream::output, platform::kSpawnTimeLimit, kLimit});
    exact = spawn({"/usr/bin/head", {"-c", std::to_string(kLimit), "/dev/zero"}, {}, PipedStream::output,
                   platform::kSpawnTimeLimit, kLimit});
  });
  EXPECT_LT(seconds, 10.0);
  EXPECT_TRUE(flood.overflowed);
  EXPECT_FALSE(flood.timedOut);
  EXPECT_EQ(flood.exitStatus, std::nullopt);
  EXPECT_EQ(flood.output.size(), kLimit);
  // Exactly the limit is not past it.
  EXPECT_FALSE(exact.overflowed);
  EXPECT_EQ(exact.exitStatus, 0);
  EXPECT_EQ(exact.output.size(), kLimit);
}

// A child stuck in the kernel on a mount that stopped answering cannot be killed: the call still
// returns soon after the time limit, and the child is reaped once the mount lets it go.
TEST(Spawn, AChildThatCannotBeKilledIsLeftBehind) {
  TempFolder folder;
  std::optional<StuckMount> mount(std::in_place, folder.path());
  if (!mount->failure().empty()) GTEST_SKIP() << mount->failure();
  mount->stopAnswering();
  SpawnResult stuck;
  const double seconds =
      secondsOf([&] { stuck = spawn({"/usr/bin/stat", {folder / "x"}, {}, PipedStream::output, 300ms}); });
  EXPECT_LT(seconds, 10.0);
  EXPECT_TRUE(stuck.timedOut);
  EXPECT_EQ(stuck.exitStatus, std::nullopt);
  mount.reset();
}
