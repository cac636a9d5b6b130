/*
 * Checks the readers of /proc against the running kernel, using real child processes. Forked runs
 * a body in a forked child that leads its own process group, so that its destructor can kill the
 * child together with anything it started. /proc shows a child's state only after the child has
 * acted, so eventually polls for up to five seconds before the values are compared. startFieldOf
 * and statusFootprint read /proc by simple stream parsing, separately from the code under test,
 * and their results serve as the expected values. The last test feeds gone and invalid pids to
 * each reader and expects an empty value back.
 */
#include "platform/files.h"
#include "platform/proc_fs.h"
#include "platform/proc_stat.h"
#include "platform/process_table.h"

#include "support/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <cstdint>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Used together with 0 and -1 to stand for a process that cannot exist.
constexpr std::int32_t kNoSuchPid = INT32_MAX;  // above any pid_max

// A child forked by the test, leading a process group of its own, killed with that group at the
// end. The body runs in the child and may only make async-signal-safe calls.
class Forked {
 public:
  // setpgid runs in both the child and the parent, so the group exists whichever of them runs
  // first. If the body returns, _exit(127) ends the child without running the parent's exit
  // handlers or test teardown.
  explicit Forked(const std::function<void()>& body) {
    m_pid = ::fork();
    if (m_pid == 0) {
      ::setpgid(0, 0);
      body();
      ::_exit(127);
    }
    // If fork failed, m_pid stays -1 and the destructor does nothing.
    if (m_pid > 0) ::setpgid(m_pid, m_pid);
  }
  // The signal goes to the group first, reaching children such as sh's sleeps, and then to the pid
  // itself. waitpid reaps the child so no zombie is left behind.
  ~Forked() {
    if (m_pid <= 0) return;
    ::kill(-m_pid, SIGKILL);
    ::kill(m_pid, SIGKILL);
    ::waitpid(m_pid, nullptr, 0);
  }
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
};

void sleepForever() {
  // pause returns after any caught signal, so the loop keeps the child waiting.
  for (;;) ::pause();
}

// Polls until the condition holds, for at most five seconds.
bool eventually(const std::function<bool()>& condition) {
  // 500 checks 10 ms apart make five seconds, plus one last check after the final sleep.
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}

std::string slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Field 22 read independently of the code under test: the fields after the name, by stream.
std::uint64_t startFieldOf(pid_t pid) {
  const std::string stat = slurp("/proc/" + std::to_string(pid) + "/stat");
  std::istringstream rest(stat.substr(stat.rfind(')') + 1));
  std::string field;
  for (int index = 3; index <= 22; ++index) rest >> field;
  return std::stoull(field);
}

}  // namespace

TEST(ProcStat, FieldsCountFromTheLastParenthesis) {
  // The name runs from the first '(' to the last ')', giving "a) b (c". Counting from 'S' as field
  // 3, -1 is field 8, 987654 is field 22, and the 1 after it is field 23.
  const std::string stat = "4242 (a) b (c) S 1 4242 4242 0 -1 4194560 1 2 3 4 5 6 7 8 20 0 1 0 987654 1 2\n";
  EXPECT_EQ(platform::statField(stat, 1), "4242");
  EXPECT_EQ(platform::statField(stat, 2), "a) b (c");
  EXPECT_EQ(platform::statField(stat, 3), "S");
  EXPECT_EQ(platform::statNumber(stat, 4), 1u);
  EXPECT_EQ(platform::statNumber(stat, 22), 987654u);
  EXPECT_EQ(platform::statNumber(stat, 23), 1u);
  EXPECT_EQ(platform::statField(stat, 99), std::nullopt);
  EXPECT_EQ(platform::statNumber(stat, 3), std::nullopt);  // not a number
  EXPECT_EQ(platform::statNumber(stat, 8), std::nullopt);  // -1 is no unsigned number
  EXPECT_EQ(platform::statField("garbage", 3), std::nullopt);
  EXPECT_EQ(platform::statField(stat, 0), std::nullopt);
}

TEST(ProcFs, StartTicksAndGroupOfAChildWithAnAwkwardName) {
  Forked child([] {
    ::prctl(PR_SET_NAME, "a) b (c");
    sleepForever();
  });
  ASSERT_GT(child.pid(), 0);
  const std::string comm = "/proc/" + std::to_string(child.pid()) + "/comm";
  ASSERT_TRUE(eventually([&] { return slurp(comm) == "a) b (c\n"; }));

  EXPECT_EQ(platform::startTicks(child.pid()), startFieldOf(child.pid()));
  // The child was forked after this process, so it cannot have started earlier.
  EXPECT_GE(platform::startTicks(child.pid()), platform::startTicks(::getpid()));
  // Forked made the child the leader of its own group.
  EXPECT_EQ(platform::processGroup(child.pid()), child.pid());
  EXPECT_EQ(platform::processGroup(::getpid()), ::getpgrp());
}

// The kernel appends " (deleted)" to the cwd link of a removed folder. workingFolder drops that
// suffix only when the folder is really gone; a folder actually named "kept (deleted)" keeps its
// full name.
TEST(ProcFs, WorkingFolderDropsTheSuffixOfARemovedFolderOnly) {
  TempFolder folder;
  const std::string removed = folder / "gone", named = folder / "kept (deleted)";
  ASSERT_EQ(::mkdir(removed.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(named.c_str(), 0700), 0);
  Forked inRemoved([&] {
    if (::chdir(removed.c_str()) == 0) sleepForever();
  });
  Forked inNamed([&] {
    if (::chdir(named.c_str()) == 0) sleepForever();
  });
  // These waits ensure each child has already run chdir before the folder is removed.
  ASSERT_TRUE(eventually([&] { return platform::workingFolder(inRemoved.pid()) == removed; }));
  ASSERT_TRUE(eventually([&] { return platform::workingFolder(inNamed.pid()) == named; }));

  ASSERT_EQ(::rmdir(removed.c_str()), 0);
  EXPECT_EQ(platform::workingFolder(inRemoved.pid()), removed);
  EXPECT_EQ(platform::workingFolder(inNamed.pid()), named);
}

// The program a child runs, with its start; once its file is removed, still the path it had.
TEST(ProcFs, ExecutableLinkOfAChildWhoseProgramIsRemoved) {
  TempFolder folder;
  const std::string program = folder / "my sleep";
  // A copy, so that it can be unlinked while it runs. The space in its name also gets exercised.
  std::filesystem::copy_file("/bin/sleep", program);
  ChildProcess child({program, "600"});
  ASSERT_GT(child.pid(), 0);
  const std::optional<platform::ExecutableLink> running = platform::executableLink(child.pid());
  ASSERT_TRUE(running);
  EXPECT_EQ(running->path, program);
  EXPECT_EQ(running->startTicks, startFieldOf(child.pid()));
  ASSERT_EQ(::unlink(program.c_str()), 0);
  // After the unlink the exe link reads as the path plus " (deleted)". value_or turns a missing
  // result into an empty path, so the check fails instead of dereferencing nothing.
  EXPECT_EQ(platform::executableLink(child.pid()).value_or(platform::ExecutableLink{}).path, program);
}

// Where a child's output goes, as the pass over the table reads it when asked.
TEST(ProcFs, OutputsOfAChild) {
  TempFolder folder;
  const std::string log = folder / "task.output";
  // Opened before the fork so the child inherits it; the parent closes its own copy afterwards.
  const int fd = ::open(log.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0);
  Forked child([&] {
    ::dup2(fd, STDOUT_FILENO);
    sleepForever();
  });
  ::close(fd);
  platform::TableRequest request;
  request.userId = ::getuid();
  // Both filters admit only the child, so the pass reads outputs for that one row.
  request.considers = [&](const platform::ProcessRow& row) { return row.pid == child.pid(); };
  request.wantsOutputs = request.considers;
  std::optional<platform::ProcessTable> table;
  // Gives outputs only when the table holds exactly one row. Element 0 is standard output and
  // element 1 is standard error.
  const auto outputs = [&] { return table && table->rows.size() == 1 ? table->rows[0].outputs : std::nullopt; };
  EXPECT_TRUE(eventually([&] {
    table = platform::readProcessTable(request);
    // Polls until the child's dup2 is visible in its fd links.
    return outputs() && (*outputs())[0] == log;
  }));
  ASSERT_TRUE(outputs());
  EXPECT_EQ((*outputs())[1], platform::readLink("/proc/self/fd/2"));  // inherited from us
  // A capacity below 256 shows each string is sized to its text, not kept at the size of a read
  // buffer.
  EXPECT_LT(table->rows[0].outputs->at(0).capacity(), 256u);  // a table holds thousands: no page each
}

// A child whose markers come after more than a mebibyte of environment: the pass hands over the
// whole text, not its first part.
TEST(ProcFs, TheWholeEnvironmentOfAChild) {
  std::vector<std::string> entries;
  // Eleven fillers of 100 KiB give about 1.1 MiB, more than 1 << 20 (1,048,576) bytes, ahead of
  // the two marker entries.
  for (int i = 0; i < 11; ++i) entries.push_back("FILLER" + std::to_string(i) + "=" + std::string(100 * 1024, 'x'));
  entries.push_back("CLAUDECODE=1");
  entries.push_back("CLAUDE_CODE_SESSION_ID=late");
  std::vector<char*> envp;
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const char* argv[] = {"/bin/sleep", "60", nullptr};
  // Opened with O_CLOEXEC, so a successful execve closes the child's write end and the parent's
  // read sees end of file. On failure the child writes errno instead. The parent must close its
  // own write end first, or the read would never end.
  int failed[2];
  ASSERT_EQ(::pipe2(failed, O_CLOEXEC), 0);
  Forked child([&] {
    ::execve(argv[0], const_cast<char* const*>(argv), envp.data());
    const int error = errno;
    (void)!::write(failed[1], &error, sizeof error);
  });
  ::close(failed[1]);
  int error = 0;
  const bool execFailed = ::read(failed[0], &error, sizeof error) == sizeof error;  // ends at the exec
  ::close(failed[0]);
  if (execFailed) GTEST_SKIP() << "the environment is too large for this stack limit: " << std::strerror(error);

  platform::TableRequest request;
  request.userId = ::getuid();
  request.considers = [&](const platform::ProcessRow& row) { return row.pid == child.pid(); };
  request.wantsEnvironment = request.considers;
  std::size_t size = 0;
  bool marked = false;
  // The callback gets the whole environ text. The explicit length 41 (13 + 28 bytes, each entry
  // with its null) keeps the embedded nulls; a plain literal would stop at the first one.
  request.environment = [&](const platform::ProcessRow&, std::string_view text) {
    size = text.size();
    marked = text.ends_with(std::string_view("CLAUDECODE=1\0CLAUDE_CODE_SESSION_ID=late\0", 41));
  };
  ASSERT_EQ(platform::readProcessTable(request).failure, std::nullopt);
  EXPECT_GT(size, std::size_t{1} << 20);
  EXPECT_TRUE(marked);
}

TEST(ProcFs, ChildPidsOfATestStartedParent) {
  Forked parent([] {
    // sh starts two background sleeps and waits, so once both are running it has exactly two
    // children.
    const char* argv[] = {"sh", "-c", "/bin/sleep 30 & /bin/sleep 30 & wait", nullptr};
    ::execv("/bin/sh", const_cast<char* const*>(argv));
  });
  ASSERT_GT(parent.pid(), 0);
  std::vector<std::int32_t> children;
  ASSERT_TRUE(eventually([&] {
    children = platform::childPids(parent.pid());
    return children.size() == 2;
  }));
  // A scan of all processes by parent pid, capped at 1024 results, must find the same set as
  // childPids. Both lists are sorted before comparing.
  std::vector<std::int32_t> scanned = platform::childPidsByParent(parent.pid(), 1024);
  std::sort(children.begin(), children.end());
  std::sort(scanned.begin(), scanned.end());
  EXPECT_EQ(scanned, children);
  // The sleeps stay in sh's group, which Forked made sh lead.
  for (std::int32_t child : children) EXPECT_EQ(platform::processGroup(child), parent.pid());
  // A cap of 1 stops the scan after the first match.
  EXPECT_EQ(platform::childPidsByParent(parent.pid(), 1).size(), 1u);
}

TEST(ProcFs, FootprintOfOurselves) {
  EXPECT_GT(platform::footprint(::getpid()), 0u);
  // The footprint is given in bytes, counted in whole kibibytes.
  EXPECT_EQ(platform::footprint(::getpid()) % 1024, 0u);
}

// The anonymous memory and swap that status gives, in bytes; 0 when unreadable.
std::uint64_t statusFootprint(pid_t pid) {
  // status gives its values in kB. stoull skips the leading whitespace and stops before " kB".
  // RssAnon and VmSwap are summed and multiplied by 1024.
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::uint64_t kilobytes = 0;
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("RssAnon:") || line.starts_with("VmSwap:"))
      kilobytes += std::stoull(line.substr(line.find(':') + 1));
  return kilobytes * 1024;
}

// However it is read, the footprint is what status says: a child holding still with 8 MB of its
// own, asked while it waits.
TEST(ProcFs, FootprintIsWhatStatusSays) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const pid_t child = ::fork();
  if (child == 0) {
    // Static, so the 8 MiB sits outside the stack. memset touches every page so they all count as
    // resident.
    static char block[8 << 20];
    std::memset(block, 1, sizeof block);
    const char byte = 1;
    // The byte is written only after the block is filled, so the parent reads memory figures that
    // are already settled.
    if (::write(ready[1], &byte, 1) != 1) ::_exit(1);
    ::pause();
    ::_exit(0);
  }
  ::close(ready[1]);
  char byte = 0;
  ASSERT_EQ(::read(ready[0], &byte, 1), 1);
  ::close(ready[0]);
  // The child is paused, so the figure from status and the one from footprint describe the same
  // memory.
  const std::uint64_t expected = statusFootprint(child);
  EXPECT_GE(expected, std::uint64_t{8} << 20);
  EXPECT_EQ(platform::footprint(child), expected);
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST(ProcFs, GoneOrInvalidProcessesGiveEmptyValues) {
  // A pid that cannot exist, zero and a negative pid must each give 0, "", an empty list or
  // nullopt from every reader.
  for (std::int32_t pid : {kNoSuchPid, 0, -1}) {
    EXPECT_EQ(platform::footprint(pid), 0u) << pid;
    EXPECT_EQ(platform::workingFolder(pid), "") << pid;
    EXPECT_TRUE(platform::childPids(pid).empty()) << pid;
    EXPECT_TRUE(platform::childPidsByParent(pid, 1024).empty()) << pid;
    EXPECT_EQ(platform::processGroup(pid), std::nullopt) << pid;
    EXPECT_EQ(platform::startTicks(pid), std::nullopt) << pid;
    EXPECT_EQ(platform::processState(pid), std::nullopt) << pid;
    EXPECT_EQ(platform::executableLink(pid), std::nullopt) << pid;
  }
}
