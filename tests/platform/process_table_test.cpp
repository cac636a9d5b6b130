// The pass over the process table and the listening ports, on a made-up /proc folder, and the
// clocks on this machine.
#include "platform/listening_ports.h"
#include "platform/process_table.h"

#include "support/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <arpa/inet.h>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <map>
#include <csignal>
#include <cstring>
#include <netinet/in.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using namespace std::string_literals;

constexpr std::uint32_t kUser = 4242;
constexpr std::uint32_t kOther = 5353;

std::string stat(std::int32_t pid, const std::string& name, char state, std::int32_t parent, std::uint64_t start,
                 std::uint64_t flags = 4194560) {
  std::string fields = std::to_string(pid) + " (" + name + ") " + state + " " + std::to_string(parent) + " " +
                       std::to_string(pid) + " 0 0 -1 " + std::to_string(flags);
  for (int field = 10; field < 22; ++field) fields += " 0";
  return fields + " " + std::to_string(start) + " 1000 200 18446744073709551615\n";
}

// A stat text with all 52 fields of a current kernel, the environment at 5000 to 6000.
std::string fullStat(std::int32_t pid, std::uint64_t start) {
  std::string fields = stat(pid, "node", 'S', 1, start);
  fields.pop_back();
  for (int field = 26; field <= 52; ++field)
    fields += " " + std::string(field == 50 ? "5000" : field == 51 ? "6000" : "0");
  return fields + "\n";
}

// A process folder of the made-up /proc: files as given (a null text: a folder, which cannot be
// read as a file), owned by owner, the folder and its files alike as the kernel shows them.
void process(const TempFolder& root, std::int32_t pid, std::uint32_t owner,
             const std::map<std::string, std::optional<std::string>>& files) {
  const std::string folder = root / std::to_string(pid);
  ::mkdir(folder.c_str(), 0555);
  for (const auto& [name, text] : files) {
    const std::string path = folder + "/" + name;
    if (text)
      writeFile(path, *text);
    else
      ::mkdir(path.c_str(), 0500);
    ::chown(path.c_str(), owner, owner);
  }
  ::chown(folder.c_str(), owner, owner);
}

class ProcessTableTest : public ::testing::Test {
 protected:
  TempFolder root;
  std::map<std::int32_t, std::string> environments;  // what the pass handed over

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "gives the made-up processes owners: needs root";
    const std::string status = "Name:\tx\nUmask:\t0022\nState:\tS (sleeping)\nUid:\t";
    // Odd names, arguments and environments of the user's processes.
    process(root, 10, kUser, {{"stat", stat(10, "a (b) c", 'S', 1, 500)},
                              {"cmdline", "node\0server (1).js\0\0"s},
                              {"environ", "A=1\0CLAUDECODE=1\0"s}});
    process(root, 11, kUser, {{"stat", stat(11, "sleep", 'S', 10, 600)},
                              {"cmdline", "sleep\0" "60\0"s},
                              {"environ", "A=1\0CLAUDE_CODE_SESS"s}});  // cut short
    // Not dumpable, so root owns its folder: its status names the user; its environment does not read.
    process(root, 12, 0, {{"stat", stat(12, "ssh-agent", 'S', 1, 700)},
                          {"status", status + std::to_string(kUser) + "\t0\t0\t0\n"},
                          {"cmdline", "ssh-agent\0"s},
                          {"environ", std::nullopt}});
    process(root, 13, 0, {{"stat", stat(13, "cron", 'S', 1, 100)}, {"status", status + "0\t0\t0\t0\n"},
                           {"cmdline", "cron\0"s}, {"environ", "ROOT=1\0"s}});
    process(root, 14, kOther, {{"stat", stat(14, "bash", 'S', 1, 100)}, {"cmdline", "bash\0"s}});
    // A kernel thread: no arguments, no environment.
    process(root, 2, 0, {{"stat", stat(2, "kworker/0:1-events", 'I', 0, 1)}, {"status", status + "0\t0\t0\t0\n"},
                         {"cmdline", ""}, {"environ", ""}});
    process(root, 16, kUser, {{"stat", stat(16, "node", 'Z', 10, 800)}, {"cmdline", ""}, {"environ", ""}});
    // Ended while the pass ran: before its stat was read, and after.
    process(root, 20, kUser, {});
    process(root, 21, kUser, {{"stat", stat(21, "node", 'S', 1, 900)}});
    writeFile(root / "self/stat", stat(99, "self", 'S', 1, 1));
    writeFile(root / "012/stat", stat(12, "leading zero", 'S', 1, 1));
  }

  std::vector<platform::ProcessRow> rows(std::uint32_t user) {
    platform::TableRequest request;
    request.userId = user;
    request.root = root.path();
    request.kernelOnly = false;
    request.wantsCommandLine = [](const platform::ProcessRow& row) { return row.pid != 11; };
    request.wantsEnvironment = [](const platform::ProcessRow& row) { return !row.zombie(); };
    request.environment = [this](const platform::ProcessRow& row, std::string_view text) {
      environments[row.pid] = std::string(text);
    };
    return platform::readProcessTable(request).rows;
  }
};

TEST_F(ProcessTableTest, EveryProcessAndWhatTheUsersRun) {
  const auto read = rows(kUser);
  ASSERT_EQ(read.size(), 7u);
  std::vector<std::int32_t> pids;
  for (const platform::ProcessRow& row : read) pids.push_back(row.pid);
  EXPECT_EQ(pids, (std::vector<std::int32_t>{2, 10, 11, 12, 13, 14, 16}));

  const platform::ProcessRow& odd = read[1];
  EXPECT_EQ(odd.name, "a (b) c");
  EXPECT_EQ(odd.state, 'S');
  EXPECT_EQ(odd.parent, 1);
  EXPECT_EQ(odd.group, 10);
  EXPECT_EQ(odd.startTicks, 500u);
  EXPECT_TRUE(odd.users);
  EXPECT_EQ(odd.commandLine, "node\0server (1).js\0\0"s);
  EXPECT_EQ(read[2].commandLine, std::nullopt);  // not asked for
  EXPECT_TRUE(read[3].users);
  EXPECT_EQ(read[3].commandLine, "ssh-agent\0"s);
  EXPECT_FALSE(read[0].users);
  EXPECT_FALSE(read[4].users);
  EXPECT_FALSE(read[5].users);
  EXPECT_EQ(read[5].commandLine, std::nullopt);
  EXPECT_TRUE(read[6].zombie());
  EXPECT_EQ(read[6].commandLine, "");

  const std::map<std::int32_t, std::string> expected = {
      {10, "A=1\0CLAUDECODE=1\0"s}, {11, "A=1\0CLAUDE_CODE_SESS"s}, {12, ""}};
  EXPECT_EQ(environments, expected);
}

TEST_F(ProcessTableTest, RootsProcessesForRoot) {
  const auto read = rows(0);
  ASSERT_EQ(read.size(), 8u);  // 21 too: not root's, so its command line is not asked for
  EXPECT_TRUE(read[0].users);
  EXPECT_EQ(read[0].name, "kworker/0:1-events");
  EXPECT_EQ(read[0].commandLine, "");  // a kernel thread has no arguments
  EXPECT_FALSE(read[1].users);
  EXPECT_FALSE(read[3].users);
  EXPECT_TRUE(read[4].users);
  EXPECT_EQ(environments, (std::map<std::int32_t, std::string>{{2, ""}, {13, "ROOT=1\0"s}}));
}

// Of a process not considered nothing but its stat is read: 21's command line would be missing.
TEST_F(ProcessTableTest, OnlyWhatIsConsidered) {
  platform::TableRequest request;
  request.userId = kUser;
  request.root = root.path();
  request.kernelOnly = false;
  request.considers = [](const platform::ProcessRow& row) { return row.name == "sleep" || row.name == "node"; };
  request.wantsCommandLine = [](const platform::ProcessRow&) { return true; };
  const platform::ProcessTable table = platform::readProcessTable(request);
  ASSERT_EQ(table.rows.size(), 2u);  // 21 ended halfway
  EXPECT_EQ(table.rows[0].pid, 11);
  EXPECT_EQ(table.rows[0].commandLine, "sleep\0" "60\0"s);
  EXPECT_EQ(table.rows[1].pid, 16);
}

// What the request guesses a process will want is read before its stat, by its pid's path; right,
// wrong or absent, the guesses change nothing of what the pass gives.
TEST_F(ProcessTableTest, GuessesChangeNothingOfWhatIsRead) {
  for (const char* pid : {"10", "11"}) {
    ::mkdir((root / (std::string(pid) + "/fd")).c_str(), 0755);
    ::symlink("/tmp/claude-4242/-x/aaaaaaaa-0000-4000-8000-00000000000a/tasks/t.output",
              (root / (std::string(pid) + "/fd/1")).c_str());
    ::symlink("pipe:[1234]", (root / (std::string(pid) + "/fd/2")).c_str());
  }
  using Guess = std::function<std::optional<platform::Prefetch>(std::int32_t)>;
  const auto read = [this](Guess guess) {
    platform::TableRequest request;
    request.userId = kUser;
    request.root = root.path();
    request.kernelOnly = false;
    request.wantsEnvironment = [](const platform::ProcessRow& row) { return row.pid == 11; };
    request.environment = [](const platform::ProcessRow&, std::string_view) {};
    request.wantsCommandLine = [](const platform::ProcessRow& row) { return row.pid != 11; };
    request.wantsOutputs = [](const platform::ProcessRow& row) { return row.pid != 12; };
    request.prefetch = std::move(guess);
    return platform::readProcessTable(request).rows;
  };
  const std::vector<platform::ProcessRow> unguessed = read(nullptr);
  ASSERT_EQ(unguessed.size(), 7u);
  EXPECT_EQ(unguessed[1].outputs, (std::array<std::string, 2>{
                                      "/tmp/claude-4242/-x/aaaaaaaa-0000-4000-8000-00000000000a/tasks/t.output",
                                      "pipe:[1234]"}));
  EXPECT_EQ(unguessed[1].commandLine, "node\0server (1).js\0\0"s);
  const std::vector<Guess> guesses = {
      [](std::int32_t) { return platform::Prefetch{true, true}; },
      [](std::int32_t) { return platform::Prefetch{false, false}; },
      [](std::int32_t pid) { return platform::Prefetch{pid == 11, pid != 11}; },  // all wrong
      [](std::int32_t pid) { return platform::Prefetch{pid != 11, pid != 12}; },  // all right
      [](std::int32_t pid) -> std::optional<platform::Prefetch> {                 // some pids unknown
        if (pid % 2 == 0) return std::nullopt;
        return platform::Prefetch{true, false};
      },
  };
  for (std::size_t i = 0; i < guesses.size(); ++i) EXPECT_EQ(read(guesses[i]), unguessed) << i;
}

// One process read later, as the pass reads it; absent once it is gone.
TEST_F(ProcessTableTest, OneProcessWithItsCommandLine) {
  const std::optional<platform::ProcessRow> odd = platform::processRow(10, root.path());
  ASSERT_TRUE(odd);
  EXPECT_EQ(odd->name, "a (b) c");
  EXPECT_EQ(odd->startTicks, 500u);
  EXPECT_EQ(odd->commandLine, "node\0server (1).js\0\0"s);
  const std::optional<platform::ProcessRow> zombie = platform::processRow(16, root.path());
  ASSERT_TRUE(zombie);
  EXPECT_TRUE(zombie->zombie());
  EXPECT_EQ(zombie->commandLine, "");
  for (const std::int32_t gone : {20, 21, 30, 0})
    EXPECT_EQ(platform::processRow(gone, root.path()), std::nullopt) << gone;
}

// A kernel thread is root's: no status file is read to tell (here there is none to read).
TEST_F(ProcessTableTest, KernelThreadsAreRootsWithoutTheirStatus) {
  process(root, 3, 0, {{"stat", stat(3, "kthreadd", 'S', 0, 1, 0x208040)}, {"cmdline", ""}, {"environ", ""}});
  for (const std::uint32_t user : {kUser, 0u}) {
    const auto read = rows(user);
    const auto thread = std::find_if(read.begin(), read.end(), [](const auto& row) { return row.pid == 3; });
    ASSERT_NE(thread, read.end()) << user;
    EXPECT_EQ(thread->users, user == 0) << user;
  }
}

// Where the environment lies comes from the stat's fields 50 and 51, where the kernel shows them.
TEST_F(ProcessTableTest, WhereTheEnvironmentLies) {
  process(root, 30, kUser, {{"stat", fullStat(30, 950)}, {"cmdline", "node\0"s}, {"environ", "A=1\0"s}});
  const auto read = rows(kUser);
  const auto full = std::find_if(read.begin(), read.end(), [](const auto& row) { return row.pid == 30; });
  ASSERT_NE(full, read.end());
  EXPECT_EQ(full->environmentStart, 5000u);
  EXPECT_EQ(full->environmentEnd, 6000u);
  EXPECT_EQ(full->startTicks, 950u);
  EXPECT_EQ(read[1].environmentStart, 0u);  // a short stat: not shown
}

// Minor and major page faults together (fields 10 and 12): an exec always adds some.
TEST_F(ProcessTableTest, PageFaultsMinorAndMajorTogether) {
  // Fields 10 to 13: minor faults, its children's, major faults, its children's.
  const std::string text = "31 (node) S 1 31 0 0 -1 4194560 7 1000 5 2000 0 0 0 0 0 0 0 0 960 1000 200 0\n";
  process(root, 31, kUser, {{"stat", text}, {"cmdline", "node\0"s}, {"environ", "A=1\0"s}});
  const auto read = rows(kUser);
  const auto row = std::find_if(read.begin(), read.end(), [](const auto& each) { return each.pid == 31; });
  ASSERT_NE(row, read.end());
  EXPECT_EQ(row->faults, 12u);
}

// One environment read later: as it stands, empty when it does not read, nothing once it is gone.
TEST_F(ProcessTableTest, OneProcessesEnvironment) {
  const auto environment = [this](std::int32_t pid) -> std::optional<std::string> {
    std::optional<std::string> seen;
    if (!platform::processEnvironment(pid, [&seen](std::string_view text) { seen = std::string(text); }, root.path()))
      return std::nullopt;
    return seen;
  };
  EXPECT_EQ(environment(10), "A=1\0CLAUDECODE=1\0"s);
  EXPECT_EQ(environment(12), "");
  for (const std::int32_t gone : {20, 30, 0}) EXPECT_EQ(environment(gone), std::nullopt) << gone;
}

TEST(ProcessTable, AFolderThatCannotBeListedIsAFailedTable) {
  platform::TableRequest request;
  request.root = "/nonexistent/proc";
  const platform::ProcessTable table = platform::readProcessTable(request);
  EXPECT_EQ(table.failure, "/nonexistent/proc cannot be read");
  EXPECT_TRUE(table.rows.empty());
}

// What a pass over the table at root says: "whole", or the failure.
std::string passOver(const std::string& root = "/proc") {
  platform::TableRequest request;
  request.userId = ::getuid();
  request.root = root;
  const platform::ProcessTable table = platform::readProcessTable(request);
  return table.failure ? "failed: " + *table.failure : "whole";
}

// The failure a pass over the real /proc reports with the descriptors limited to the ones open
// plus spare, in a child process so that the limit never reaches the test runner.
std::optional<std::string> failureWithSpareDescriptors(int spare) {
  int ends[2];
  if (::pipe(ends) != 0) return "no pipe";
  const pid_t child = ::fork();
  if (child == 0) {
    ::close(ends[0]);
    // Exactly 0 to 3 open (the pipe as 3), so that the limit counts spare descriptors only.
    for (int fd = 0; fd < 3; ++fd)
      if (::fcntl(fd, F_GETFD) < 0) ::open("/dev/null", O_RDONLY);
    if (ends[1] != 3) {
      ::dup2(ends[1], 3);
      ends[1] = 3;
    }
    ::close_range(4, ~0U, 0);
    const rlimit limit{static_cast<rlim_t>(4 + spare), static_cast<rlim_t>(4 + spare)};
    ::setrlimit(RLIMIT_NOFILE, &limit);
    const std::string answer = passOver();
    (void)!::write(ends[1], answer.data(), answer.size());
    ::_exit(0);
  }
  ::close(ends[1]);
  std::string answer;
  char buffer[256];
  for (ssize_t count; (count = ::read(ends[0], buffer, sizeof buffer)) > 0;)
    answer.append(buffer, static_cast<std::size_t>(count));
  ::close(ends[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  return answer;
}

TEST(ProcessTable, RunningOutOfDescriptorsIsAFailedTableNeverAShortOne) {
  const struct {
    int spare;
    const char* answer;
  } cases[] = {
      {0, "failed: no file descriptor left"},  // the listing itself cannot open
      {1, "failed: no file descriptor left"},  // the listing opens, no process can be read
      {64, "whole"},
  };
  for (const auto& row : cases) EXPECT_EQ(failureWithSpareDescriptors(row.spare), row.answer) << row.spare;
}

// A folder that is not the kernel's process table (an empty file system mounted over /proc, as in
// some sandboxes) would pass for a machine where nothing runs.
TEST(ProcessTable, OnlyTheKernelsProcessTableIsALook) {
  TempFolder empty;
  ::mkdir((empty / "1").c_str(), 0755);
  EXPECT_EQ(passOver(empty.path()), "failed: " + empty.path() + " is not the kernel's process table");
  EXPECT_EQ(passOver(), "whole");
}

// The process table of a pid namespace we do not run in is the kernel's, but not ours.
TEST(ProcessTable, TheTableOfAnotherPidNamespaceIsNoLook) {
  if (::geteuid() != 0) GTEST_SKIP() << "makes a pid namespace and mounts its table: needs root";
  TempFolder mountPoint;
  const std::optional<std::string> answer = answerOfChild([&]() -> std::string {
    if (::unshare(CLONE_NEWNS | CLONE_NEWPID) != 0) return std::string("skip: ") + std::strerror(errno);
    ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr);
    int ready[2];
    if (::pipe(ready) != 0) return "no pipe";
    const pid_t first = ::fork();  // the namespace's first process
    if (first == 0) {
      const char mounted = ::mount("proc", mountPoint.path().c_str(), "proc", 0, nullptr) == 0 ? 1 : 0;
      (void)!::write(ready[1], &mounted, 1);
      ::pause();
      ::_exit(0);
    }
    char mounted = 0;
    (void)!::read(ready[0], &mounted, 1);
    const std::string result = mounted ? passOver(mountPoint.path()) : "skip: the table could not be mounted";
    ::kill(first, SIGKILL);
    ::waitpid(first, nullptr, 0);
    return result;
  });
  ASSERT_TRUE(answer);
  if (answer->starts_with("skip: ")) GTEST_SKIP() << *answer;
  EXPECT_EQ(*answer, "failed: " + mountPoint.path() + " does not show tavlin's own process");
}

TEST(ProcessTable, RealUserIdFromStatus) {
  EXPECT_EQ(platform::realUserId("Name:\tx\nUid:\t1000\t0\t0\t0\nGid:\t5\n"), 1000u);
  EXPECT_EQ(platform::realUserId("Uid: 7 7 7 7"), 7u);
  EXPECT_EQ(platform::realUserId("Name:\tUid:\nGid:\t5\n"), std::nullopt);
}

// The boot's moment as the kernel states it, and the uptime as it counts it.
TEST(ProcessTable, ClockMatchesTheKernel) {
  const platform::ProcessClock clock = platform::processClock();
  std::ifstream stat("/proc/stat");
  std::int64_t btime = 0;
  for (std::string word; stat >> word;)
    if (word == "btime") stat >> btime;
  EXPECT_NEAR(static_cast<double>(clock.bootTime), static_cast<double>(btime), 1.0);
  double uptime = 0;
  std::ifstream("/proc/uptime") >> uptime;
  EXPECT_NEAR(clock.uptime, uptime, 1.0);
  EXPECT_EQ(clock.ticksPerSecond, ::sysconf(_SC_CLK_TCK));
}

// The sockets of the made-up machine: on IPv4 one listens on 8080, one is connected; on IPv6 one
// listens on 5173.
TEST(ListeningPorts, IPv4AndIPv6ListenersOfEachProcessInDescriptorOrder) {
  TempFolder root;
  writeFile(root / "net/tcp",
            "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
            "   0: 0100007F:1F90 00000000:0000 0A 00000000:00000000 00:00000000 00000000  1000        0 5001 1 "
            "0000000000000000 100 0 0 10 0\n"
            "   1: 0100007F:A2C4 0100007F:1F90 01 00000000:00000000 00:00000000 00000000  1000        0 5002 1 "
            "0000000000000000 20 4 30 10 -1\n");
  writeFile(root / "net/tcp6",
            "  sl  local_address                         remote_address                        st tx_queue "
            "rx_queue tr tm->when retrnsmt   uid  timeout inode\n"
            "   0: 00000000000000000000000001000000:1435 00000000000000000000000000000000:0000 0A "
            "00000000:00000000 00:00000000 00000000  1000        0 6001 1 0000000000000000 100 0 0 10 0");
  ::mkdir((root / "10").c_str(), 0755);
  ::mkdir((root / "10/fd").c_str(), 0755);
  for (const auto& [fd, link] : std::map<std::string, std::string>{{"1", "/dev/null"}, {"3", "socket:[5001]"},
                                                                   {"4", "socket:[5002]"}, {"7", "socket:[6001]"},
                                                                   {"10", "socket:[6001]"}, {"11", "pipe:[5001]"}})
    ::symlink(link.c_str(), (root / ("10/fd/" + fd)).c_str());
  ::mkdir((root / "11").c_str(), 0755);
  ::mkdir((root / "11/fd").c_str(), 0755);
  ::symlink("socket:[5002]", (root / "11/fd/0").c_str());

  const auto ports = platform::listeningPorts({10, 11, 12}, root.path());
  EXPECT_EQ(ports, (std::map<std::int32_t, std::vector<std::uint16_t>>{{10, {8080, 5173, 5173}}}));
  EXPECT_TRUE(platform::listeningPorts({}, root.path()).empty());
}

// The ports a child process finds of its own with its descriptors laid out as given: a listening
// loopback socket at each of sockets (the first made, the others its copies), the standard ones
// listed in closed closed first. Whether the answer was the socket's port once per copy.
bool findsOwnPorts(const std::vector<int>& sockets, const std::vector<int>& closed) {
  const pid_t child = ::fork();
  if (child == 0) {
    ::close_range(3, ~0U, 0);
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener, reinterpret_cast<sockaddr*>(&address), size) != 0 || ::listen(listener, 1) != 0 ||
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size) != 0)
      ::_exit(2);
    for (const int fd : sockets)
      if (fd != listener) ::dup2(listener, fd);
    if (std::find(sockets.begin(), sockets.end(), listener) == sockets.end()) ::close(listener);
    for (const int fd : closed) ::close(fd);
    const auto ports = platform::listeningPorts({::getpid()});
    const std::vector<std::uint16_t> expected(sockets.size(), ntohs(address.sin_port));
    const auto own = ports.find(::getpid());
    ::_exit(own != ports.end() && own->second == expected ? 0 : 1);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Sockets wherever they sit among the descriptors, and copies of them, are found on the real /proc.
TEST(ListeningPorts, OwnSocketsWithAndWithoutGapsAmongTheDescriptors) {
  const struct {
    std::vector<int> sockets;
    std::vector<int> closed;
  } cases[] = {
      {{3}, {}},      // 0 to 3, no gap
      {{3, 4}, {}},   // two descriptors of one socket
      {{9}, {}},      // a gap from 3 to 8
      {{3}, {1}},     // a gap at 1
      {{0, 3}, {}},   // a socket in place of the standard input
  };
  for (const auto& layout : cases)
    EXPECT_TRUE(findsOwnPorts(layout.sockets, layout.closed))
        << layout.sockets.front() << " with " << layout.sockets.size() << " sockets, " << layout.closed.size()
        << " closed";
}

TEST(ListeningPorts, LinesAndLinks) {
  EXPECT_EQ(platform::socketInode("socket:[123]"), 123u);
  for (const char* link : {"socket:[]", "socket:123", "pipe:[1]", "socket:[1x]"})
    EXPECT_EQ(platform::socketInode(link), std::nullopt) << link;
  EXPECT_EQ(platform::listeningSocket("  sl  local_address rem_address   st tx_queue"), std::nullopt);
  EXPECT_EQ(platform::listeningSocket("0: 0100007F:0050 00000000:0000 0A 0:0 0:0 0 0 0 0 1"), std::nullopt);
  EXPECT_EQ(platform::listeningSocket("0: 0100007F:0050 00000000:0000 0A 0:0 0:0 0 0 0 77"), std::make_pair(77ul, std::uint16_t{80}));
}

}  // namespace
