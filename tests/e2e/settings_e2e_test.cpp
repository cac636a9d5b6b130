// The command line reads the settings folder and leaves it exactly as it was, even while another
// process of the user holds the settings' lock.
#include "cli_fixture.h"

#include "support/file_checks.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST_F(CliE2E, ListLeavesTheSettingsFolderAsItWasAndWaitsForNoLock) {
  const std::string folder = user->home() + "/.config/tavlin";
  const std::string broken = R"({"refreshInterval": 4)";
  writeFile(folder + "/defaults.json", broken);
  user->own(user->home() + "/.config");
  UserProcess& claude = startClaude();
  startChild(claude, {"/bin/sleep", "611"});

  ThrowawayUser::Finished first = user->run({binary, "--list"});
  EXPECT_EQ(first.status, 0) << first.errors;
  EXPECT_EQ(entries(folder), std::vector<std::string>{"defaults.json"}) << "no lock file, nothing moved aside";
  EXPECT_EQ(readText(folder + "/defaults.json"), broken);

  // Another process holds the lock (as `flock defaults.json.lock sleep 30` would): a read never
  // waits for it, so the listing ends long before its time limit.
  const std::string lock = folder + "/defaults.json.lock";
  writeFile(lock, "");
  user->own(lock);
  const int held = ::open(lock.c_str(), O_RDWR | O_CLOEXEC);
  ASSERT_GE(held, 0);
  ASSERT_EQ(::flock(held, LOCK_EX), 0);
  ThrowawayUser::Finished second = user->run({binary, "--list"}, {}, 30s);
  ::close(held);
  EXPECT_EQ(second.status, 0) << "still waiting when its time was up";
  EXPECT_EQ(entries(folder), (std::vector<std::string>{"defaults.json", "defaults.json.lock"}));
  EXPECT_EQ(readText(folder + "/defaults.json"), broken);
}

}  // namespace
