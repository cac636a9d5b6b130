// The real binary on a leftover whose working folder lies on a file system that stopped answering:
// each word that scans still finishes, the leftover is listed, and the program ends although a
// probe of that folder is stuck in the kernel for good. Needs root and /dev/fuse; skipped otherwise.
#include "cli_fixture.h"
#include "support/stuck_mount.h"

#include <cstdlib>
#include <filesystem>

namespace {

using namespace std::chrono_literals;

// The leak checker stops every thread at exit, and a probe stuck in the kernel never stops: the
// binary would never end. Its leaks are checked by the other tests.
std::vector<std::string> withoutLeakCheck() {
  const char* options = std::getenv("ASAN_OPTIONS");
  return {std::string("ASAN_OPTIONS=") + (options ? options : "") + ":detect_leaks=0"};
}

TEST_F(CliE2E, AWorkingFolderThatStoppedAnsweringDoesNotStopTheScan) {
  const std::string stuck = user->home() + "/stuck";
  std::filesystem::create_directory(stuck);
  StuckMount mount(stuck);
  if (!mount.failure().empty()) GTEST_SKIP() << mount.failure();
  UserProcess& claude = startClaude();
  UserProcess& leftover = startChild(claude, {"/bin/sleep", "605"}, false, stuck);
  mount.stopReading();
  claude.end();

  const ThrowawayUser::Finished listed = user->run({binary, "--list"}, withoutLeakCheck(), 30s);
  EXPECT_EQ(listed.status, 0) << listed.errors;
  bool found = false;
  for (const std::string& line : lines(listed.output))
    found = found || (line.starts_with("    " + std::to_string(leftover.pid()) + "\t") && line.ends_with("sleep 605"));
  EXPECT_TRUE(found) << listed.output;
  EXPECT_TRUE(listed.output.starts_with("orphans: 1, ")) << listed.output;

  // The disk scan walks the same working folder up to its repository.
  const ThrowawayUser::Finished disk = user->run({binary, "--disk"}, withoutLeakCheck(), 30s);
  EXPECT_EQ(disk.status, 0) << disk.errors;
}

// The daemon takes each request and never answers: a probe that asked can be neither interrupted
// nor killed, so the process that holds it cannot finish exiting while the mount hangs. The program
// still ends, and its output (read here to its end) is not held open by what is stuck.
TEST_F(CliE2E, AFileSystemThatHangsDoesNotHoldTheProgram) {
  const std::string stuck = user->home() + "/stuck";
  std::filesystem::create_directory(stuck);
  StuckMount mount(stuck);
  if (!mount.failure().empty()) GTEST_SKIP() << mount.failure();
  UserProcess& claude = startClaude();
  UserProcess& leftover = startChild(claude, {"/bin/sleep", "607"}, false, stuck);
  mount.stopAnswering(45s);
  claude.end();

  for (const char* word : {"--list", "--disk"}) {
    const ThrowawayUser::Finished finished = user->run({binary, word}, {}, 20s);
    EXPECT_EQ(finished.status, 0) << word << " did not end in time\n" << finished.output << finished.errors;
    if (std::string(word) == "--list") {
      EXPECT_NE(finished.output.find("\n    " + std::to_string(leftover.pid()) + "\t"), std::string::npos)
          << finished.output;
    }
  }
}

}  // namespace
