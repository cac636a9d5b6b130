// The real scan, run as a throwaway user with its own home: a fake session (a `claude` that is a
// link to sleep, with a session record) whose children carry the session's marks, one of them
// listening on a loopback port. While the fake claude runs, its children belong to an open
// session; once it ends they are that session's leftovers, port included.
// Needs root (useradd, setpriv); skipped otherwise. Asserts only on the processes it starts.
#include "discovery/scanner.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kSession = "e2e00000-0000-4000-8000-0000000000e2";

std::string readText(const std::string& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

template <class Condition>
bool waitFor(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return condition();
}

// A process started as the throwaway user; killed and reaped when the value goes.
class UserProcess {
 public:
  UserProcess(std::vector<std::string> arguments, std::vector<std::string> environment) {
    std::vector<char*> argv, envp;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    for (std::string& entry : environment) envp.push_back(entry.data());
    argv.push_back(nullptr);
    envp.push_back(nullptr);
    if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
  }
  ~UserProcess() { end(); }
  UserProcess(const UserProcess&) = delete;
  UserProcess& operator=(const UserProcess&) = delete;

  pid_t pid() const { return m_pid; }
  // The kernel's name for it once setpriv has run the real program.
  bool becomes(const std::string& name) const {
    return waitFor([&] { return readText("/proc/" + std::to_string(m_pid) + "/comm") == name + "\n"; });
  }
  void end() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGKILL);
    waitpid(m_pid, nullptr, 0);
    m_pid = -1;
  }

 private:
  pid_t m_pid = -1;
};

struct Seen {
  std::string session;
  bool alive = false;
  std::string ports;
};

class ScanE2E : public ::testing::Test {
 protected:
  TempFolder root;
  std::string user = "tavlin-e2e-" + std::to_string(getpid());
  std::string home = root / "home";
  std::string exe = root / "scan_e2e";
  uid_t uid = 0;
  gid_t gid = 0;
  bool made = false;

  void SetUp() override {
    if (geteuid() != 0) GTEST_SKIP() << "needs root to make a throwaway user";
    fs::permissions(root.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    fs::create_directories(home + "/bin");
    fs::create_directories(home + "/.claude/sessions");
    fs::copy_file("/proc/self/exe", exe);
    fs::create_symlink("/bin/sleep", home + "/bin/claude");
    std::optional<std::string> failed;
    for (int attempt = 0; attempt < 20; ++attempt) {  // another test may hold the passwd lock
      failed = Shell::failure("/usr/sbin/useradd", {"-M", "-U", "-d", home, "-s", "/usr/sbin/nologin", user});
      if (!failed) break;
      std::this_thread::sleep_for(100ms);
    }
    ASSERT_EQ(failed, std::nullopt);
    made = true;
    const passwd* entry = getpwnam(user.c_str());
    ASSERT_NE(entry, nullptr);
    uid = entry->pw_uid;
    gid = entry->pw_gid;
    for (const auto& path : fs::recursive_directory_iterator(home)) lchown(path.path().c_str(), uid, gid);
    lchown(home.c_str(), uid, gid);
  }

  void TearDown() override {
    if (made) Shell::failure("/usr/sbin/userdel", {user});
  }

  std::vector<std::string> asUser(std::vector<std::string> command) const {
    std::vector<std::string> full = {"/usr/bin/setpriv", "--reuid=" + std::to_string(uid),
                                     "--regid=" + std::to_string(gid), "--clear-groups", "--"};
    full.insert(full.end(), command.begin(), command.end());
    return full;
  }
  std::vector<std::string> environment(std::vector<std::string> extra) const {
    extra.insert(extra.end(), {"HOME=" + home, "PATH=/usr/bin:/bin"});
    return extra;
  }

  // Runs the scan as the user, in a copy of this program, and reads what it printed.
  std::map<pid_t, Seen> scanAsUser(pid_t claude, std::string& record) const {
    std::vector<std::string> command = asUser({"/usr/bin/env", "-i", "HOME=" + home, "PATH=/usr/bin:/bin",
                                               "TAVLIN_E2E_SCAN=" + std::to_string(claude), exe,
                                               "--gtest_filter=ScanE2EChild.Scan"});
    std::string output = Shell::run(command[0], {command.begin() + 1, command.end()});
    std::map<pid_t, Seen> seen;
    std::istringstream lines(output);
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

std::uint16_t freeLoopbackPort() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

TEST_F(ScanE2E, ChildrenOfAnEndedSessionBecomeItsLeftovers) {
  UserProcess claude(asUser({home + "/bin/claude", "600"}), environment({}));
  ASSERT_TRUE(claude.becomes("claude"));
  std::string ticks;
  {
    std::istringstream stat(readText("/proc/" + std::to_string(claude.pid()) + "/stat"));
    std::string field;
    for (int i = 1; i <= 22 && stat >> field; ++i) ticks = field;  // no spaces in sleep's name
  }
  std::string recordPath = home + "/.claude/sessions/" + std::to_string(claude.pid()) + ".json";
  std::ofstream(recordPath) << R"({"sessionId":")" << kSession << R"(","cwd":")" << home
                            << R"(","status":"idle","procStart":")" << ticks << R"("})";
  lchown(recordPath.c_str(), uid, gid);

  const std::string marks = std::string("CLAUDE_CODE_SESSION_ID=") + kSession;
  const std::string claudePid = "CLAUDE_PID=" + std::to_string(claude.pid());
  UserProcess worker(asUser({"/bin/sleep", "600"}), environment({"CLAUDECODE=1", marks, claudePid}));
  ASSERT_TRUE(worker.becomes("sleep"));
  const std::uint16_t port = freeLoopbackPort();
  const std::string ready = home + "/listening";
  UserProcess server(asUser({exe, "--gtest_filter=ScanE2EChild.Listen"}),
                     environment({"CLAUDECODE=1", marks, claudePid,
                                  "TAVLIN_E2E_LISTEN=" + std::to_string(port), "TAVLIN_E2E_READY=" + ready}));
  ASSERT_TRUE(waitFor([&] { return fs::exists(ready); }));

  std::string record;
  auto open = scanAsUser(claude.pid(), record);
  EXPECT_EQ(record, kSession);
  EXPECT_FALSE(open.contains(claude.pid()));
  ASSERT_TRUE(open.contains(worker.pid()));
  ASSERT_TRUE(open.contains(server.pid()));
  EXPECT_EQ(open[worker.pid()].session, kSession);
  EXPECT_TRUE(open[worker.pid()].alive);
  EXPECT_TRUE(open[server.pid()].alive);
  EXPECT_EQ(open[server.pid()].ports, std::to_string(port));

  const pid_t ended = claude.pid();
  claude.end();
  record.clear();
  auto left = scanAsUser(ended, record);
  EXPECT_EQ(record, "");
  ASSERT_TRUE(left.contains(worker.pid()));
  ASSERT_TRUE(left.contains(server.pid()));
  EXPECT_EQ(left[worker.pid()].session, kSession);
  EXPECT_FALSE(left[worker.pid()].alive);
  EXPECT_EQ(left[server.pid()].session, kSession);
  EXPECT_FALSE(left[server.pid()].alive);
  EXPECT_EQ(left[server.pid()].ports, std::to_string(port));
}

// Run only inside the copy that the test above starts as the throwaway user.
TEST(ScanE2EChild, Scan) {
  const char* claude = std::getenv("TAVLIN_E2E_SCAN");
  if (!claude) GTEST_SKIP() << "runs only as part of ScanE2E";
  for (const auto& [pid, record] : Scanner::records({std::stoi(claude)}))
    std::printf("record %d %s\n", pid, record.value("sessionId", "").c_str());
  for (const Proc& proc : Scanner::scan()) {
    std::string ports;
    for (const std::string& port : proc.ports) ports += (ports.empty() ? "" : ",") + port;
    std::printf("proc %d %s %d %s\n", proc.pid, proc.sessionID.c_str(), proc.sessionAlive ? 1 : 0,
                ports.empty() ? "-" : ports.c_str());
  }
  std::fflush(stdout);
}

TEST(ScanE2EChild, Listen) {
  const char* port = std::getenv("TAVLIN_E2E_LISTEN");
  const char* ready = std::getenv("TAVLIN_E2E_READY");
  if (!port || !ready) GTEST_SKIP() << "runs only as part of ScanE2E";
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(std::atoi(port)));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  ASSERT_EQ(bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(listen(fd, 1), 0);
  std::ofstream(ready) << "yes";
  for (;;) pause();
}

}  // namespace
