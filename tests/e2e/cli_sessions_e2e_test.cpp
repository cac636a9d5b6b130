// When a session counts as open, as the real binary sees it run as a throwaway user: a `claude`
// that ended but that its parent never reaps, and sessions that start while the list is being
// made. Here `claude` is a link to sh running a script from a file, so that it starts its marked
// child itself and carries no mark of its own. Only processes the test started are signalled.
#include "cli_fixture.h"
#include "platform/proc_fs.h"
#include "support/file_checks.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class SessionsE2E : public CliE2E {
 protected:
  std::string claude;  // a `claude` that runs sh scripts

  void SetUp() override {
    CliE2E::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::create_directories(user->home() + "/shell");
    claude = user->home() + "/shell/claude";
    fs::create_symlink("/bin/sh", claude);
    user->own(user->home() + "/shell");
  }

  // The command line of a claude that runs text, a script whose marked() commands carry the marks
  // of its session.
  std::string claudeRunning(const std::string& text) {
    const std::string file = user->home() + "/session.sh";
    std::ofstream(file) << text << "\n";
    user->own(file);
    return claude + " " + file;
  }
  static std::string marked(const std::string& command) {
    return std::string("CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=") + kSession + " CLAUDE_PID=$$ " + command;
  }

  // The pid that a script of the user wrote to name in the home folder, once it is there and is a
  // child of parent (so that it is one of ours to signal); 0 otherwise.
  pid_t childPid(const std::string& name, pid_t parent) {
    const std::string file = user->home() + "/" + name;
    if (!waitFor([&] { return present(file); })) return 0;
    const pid_t pid = std::stoi(readText(file));
    const auto stat = readText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    if (close == std::string::npos || std::stoi(stat.substr(close + 4)) != parent) return 0;
    return pid;
  }
};

bool contains(const std::vector<std::string>& all, const std::string& line) {
  return std::find(all.begin(), all.end(), line) != all.end();
}

// A parent that never waits (sleep, after its shell execs it) keeps the killed claude as a zombie.
TEST_F(SessionsE2E, AClaudeThatEndedButWasNeverReapedIsNoOpenSession) {
  const std::string session = claudeRunning("echo $$ >claude.part && mv claude.part claude.pid; " +
                                             marked("/bin/sleep 600") +
                                             " & echo $! >child.part && mv child.part child.pid; wait");
  UserProcess& parent = start({"/bin/sh", "-c", session + " & exec /bin/sleep 600"});
  const pid_t claudePid = childPid("claude.pid", parent.pid());
  ASSERT_GT(claudePid, 0);
  const pid_t child = childPid("child.pid", claudePid);
  ASSERT_GT(child, 0);
  const std::string childLine = "    " + std::to_string(child) + "\t";

  std::vector<std::string> open = lines(tavlin({"--list"}).output);
  ASSERT_GE(open.size(), 4u);
  EXPECT_EQ(open[0], "orphans: 0, \u2013");
  EXPECT_EQ(open[1], "live: 1");
  EXPECT_TRUE(contains(open, "sessions: 1"));

  ASSERT_EQ(::kill(claudePid, SIGKILL), 0);
  ASSERT_TRUE(waitFor([&] {
    const auto state = platform::processState(claudePid);
    return state && state->zombie();
  }));
  std::vector<std::string> left = lines(tavlin({"--list"}).output);
  ASSERT_GE(left.size(), 5u);
  EXPECT_TRUE(left[0].starts_with("orphans: 1, ")) << left[0];
  EXPECT_NE(left[1].find(" \u00b7 c11e2e00 \u00b7 "), std::string::npos) << left[1];
  EXPECT_TRUE(left[2].starts_with(childLine)) << left[2];
  EXPECT_EQ(left[3], "live: 0");
  EXPECT_EQ(left.back(), "sessions: 0");
}

// A new claude every 50 ms, each starting a marked child and outliving it by two seconds: at any
// moment every marked child's claude runs, so no list may show a leftover.
TEST_F(SessionsE2E, ASessionThatStartsWhileTheListIsMadeIsNoLeftover) {
  const std::string session = claudeRunning(marked("/bin/sleep 1") + " & /bin/sleep 3");
  UserProcess& sessions = start({"/bin/sh", "-c", "while :; do " + session + " & /bin/sleep 0.05; done"});
  // The first children are running.
  ASSERT_TRUE(waitFor([&] {
    const std::vector<std::string> all = lines(tavlin({"--list"}).output);
    return all.size() > 1 && all[1].starts_with("live: ") && all[1] != "live: 0";
  }));
  int sawLive = 0;
  for (int run = 0; run < 10; ++run) {
    ThrowawayUser::Finished listed = tavlin({"--list"});
    const std::vector<std::string> all = lines(listed.output);
    ASSERT_FALSE(all.empty()) << listed.errors;
    EXPECT_EQ(all[0], "orphans: 0, \u2013") << listed.output;
    if (all.size() > 1 && all[1] != "live: 0") ++sawLive;
  }
  EXPECT_GT(sawLive, 0);
  EXPECT_TRUE(sessions.running());
}

}  // namespace
