// The real scan, run as a throwaway user with its own home: a fake session (a `claude` that is a
// link to sleep, with a session record) whose children carry the session's marks, one of them
// listening on a loopback port. While the fake claude runs, its children belong to an open
// session; once it ends they are that session's leftovers, port included.
// The scan and the listener run as the user in a copy of this test program, in the ScanE2EChild
// tests, which skip everywhere else. Needs root; skipped otherwise. Asserts only on the processes
// it starts.
#include "cli_fixture.h"
#include "common/json.h"
#include "listening_child.h"
#include "discovery/command_watch.h"
#include "discovery/scanner.h"
#include "discovery/system_scan.h"
#include "support/file_checks.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Seen {
  std::string session;
  bool alive = false;
  std::string ports;
};

// The command-line tests' user and fake session, with this test program where the user can run it.
class ScanE2E : public CliE2E {
 protected:
  std::string program;

  void SetUp() override {
    CliE2E::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    program = user->folder() + "/scan_e2e";
    fs::copy_file("/proc/self/exe", program);
  }

  // A child of claude's session that listens on a loopback port; returns once it does, with the
  // port in port (empty when it did not get that far).
  UserProcess& startListener(const UserProcess& claude, std::string& port) {
    const std::string ready = user->home() + "/listening";
    UserProcess::Options options;
    options.environment = {"CLAUDECODE=1", std::string("CLAUDE_CODE_SESSION_ID=") + kSession,
                           "CLAUDE_PID=" + std::to_string(claude.pid()), "TAVLIN_E2E_LISTEN=" + ready};
    UserProcess& listener = start({program, "--gtest_filter=ScanE2EChild.Listen"}, options);
    EXPECT_TRUE(waitFor([&] { return present(ready) || !listener.running(); }));
    port = readText(ready);
    return listener;
  }

  // Runs the scan as the user and reads what it printed: the processes it found, and the session
  // id of the record it read for claude (empty when none).
  std::map<pid_t, Seen> scanAsUser(pid_t claude, std::string& record) {
    ThrowawayUser::Finished done =
        user->run({program, "--gtest_filter=ScanE2EChild.Scan"}, {"TAVLIN_E2E_SCAN=" + std::to_string(claude)});
    EXPECT_EQ(done.status, 0) << done.errors;
    std::map<pid_t, Seen> seen;
    std::istringstream lines(done.output);
    for (std::string line; std::getline(lines, line);) {
      std::istringstream words(line);
      std::string kind;
      words >> kind;
      if (kind == "record") words >> record >> record;
      if (kind != "proc") continue;
      pid_t pid = 0;
      Seen entry;
      words >> pid >> entry.session >> entry.alive >> entry.ports;
      seen[pid] = entry;
    }
    return seen;
  }
};

TEST_F(ScanE2E, ChildrenOfAnEndedSessionBecomeItsLeftovers) {
  UserProcess& claude = startClaude();
  UserProcess& worker = startChild(claude, {"/bin/sleep", "600"});
  std::string port;
  const pid_t server = startListener(claude, port).pid();
  ASSERT_FALSE(port.empty());

  std::string record;
  auto open = scanAsUser(claude.pid(), record);
  EXPECT_EQ(record, kSession);
  EXPECT_FALSE(open.contains(claude.pid()));
  ASSERT_TRUE(open.contains(worker.pid()));
  ASSERT_TRUE(open.contains(server));
  EXPECT_EQ(open[worker.pid()].session, kSession);
  EXPECT_TRUE(open[worker.pid()].alive);
  EXPECT_TRUE(open[server].alive);
  EXPECT_EQ(open[server].ports, port);

  claude.end();
  record.clear();
  auto left = scanAsUser(claude.pid(), record);
  EXPECT_EQ(record, "");
  ASSERT_TRUE(left.contains(worker.pid()));
  ASSERT_TRUE(left.contains(server));
  EXPECT_EQ(left[worker.pid()].session, kSession);
  EXPECT_FALSE(left[worker.pid()].alive);
  EXPECT_EQ(left[server].session, kSession);
  EXPECT_FALSE(left[server].alive);
  EXPECT_EQ(left[server].ports, port);
}

// Run only inside the copies that the test above starts as the throwaway user.
TEST(ScanE2EChild, Scan) {
  const char* claude = std::getenv("TAVLIN_E2E_SCAN");
  if (!claude) GTEST_SKIP() << "runs only as part of ScanE2E";
  CommandWatch watch(CommandWatch::system(nullptr, false));
  const SystemScan system(watch);
  for (const auto& [pid, record] : Scanner::records({std::stoi(claude)}, system.services()))
    std::printf("record %d %s\n", pid, record.value("sessionId", "").c_str());
  for (const Proc& proc : Scanner::observe(system.services()).procs) {
    std::string ports;
    for (const std::string& port : proc.ports) ports += (ports.empty() ? "" : ",") + port;
    std::printf("proc %d %s %d %s\n", proc.pid, proc.sessionID.c_str(), proc.sessionAlive ? 1 : 0,
                ports.empty() ? "-" : ports.c_str());
  }
  std::fflush(stdout);
}

// Listens on a free loopback port, then writes the port to the file named by TAVLIN_E2E_LISTEN
// (whole, by a rename) and waits to be killed.
TEST(ScanE2EChild, Listen) {
  const char* ready = std::getenv("TAVLIN_E2E_LISTEN");
  if (!ready) GTEST_SKIP() << "runs only as part of ScanE2E";
  const std::optional<std::uint16_t> port = listenOnLoopback(false);
  ASSERT_TRUE(port);
  announceAndWait(ready, std::to_string(*port));
}

}  // namespace
