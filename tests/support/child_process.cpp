/*
 * Starts test child processes and tracks their end, and runs work in a forked child. A
 * ChildProcess spawns the program (at a chosen pid through clone3, else with posix_spawn) with its
 * standard input on a pipe. It starts a reaper thread that waits for the exit without reaping and
 * reaps only once m_released is set. m_mutex guards m_released and m_status, and the reaper
 * notifies m_ended after reaping. The constructor returns only after /proc shows the new command
 * line. answerOfChild and forbidThreads serve work that must stay out of the test process.
 */
#include "support/child_process.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdint>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <linux/sched.h>
#include <spawn.h>
#include <stdexcept>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {

// Each argument in /proc/<pid>/cmdline ends in a NUL byte; an empty string comes back when the
// file cannot be opened.
std::string cmdline(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Starts argv with input as its standard input at exactly the given pid; -1 when the kernel
// refuses (not root, the pid taken). Between clone and exec only async-signal-safe calls.
pid_t spawnAt(pid_t pid, char* const argv[], int input) {
  clone_args args{};
  args.exit_signal = SIGCHLD;
  pid_t wanted = pid;
  // set_tid takes the address of an array of wanted pids, as a 64-bit integer; set_tid_size 1
  // gives one entry, for the child's own pid namespace.
  args.set_tid = reinterpret_cast<std::uint64_t>(&wanted);
  args.set_tid_size = 1;
  // clone3 returns 0 in the child, the child's pid in the parent, and -1 with errno set on
  // failure; a failed exec ends the child with status 127.
  const long made = ::syscall(SYS_clone3, &args, sizeof args);
  if (made == 0) {
    ::dup2(input, 0);
    ::execve(argv[0], argv, environ);
    ::_exit(127);
  }
  return made < 0 ? -1 : static_cast<pid_t>(made);
}

}  // namespace

ChildProcess::ChildProcess(std::vector<std::string> arguments, bool reapOnRelease, pid_t pid)
    : m_released(!reapOnRelease) {
  std::string expected;
  for (const std::string& argument : arguments) {
    m_command += (m_command.empty() ? "" : " ") + argument;
    // expected mirrors /proc cmdline: {"/bin/sleep", "5"} gives "/bin/sleep\0" followed by "5\0".
    expected += argument + '\0';
  }
  int input[2];
  // O_CLOEXEC keeps both ends out of the exec'd program; only the copy of the read end that dup2
  // makes on fd 0 survives, since dup2 clears the flag on its target. The child's input therefore
  // ends only when this value closes m_input.
  if (::pipe2(input, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, input[0], 0);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  int failed = 0;
  if (pid > 0) {
    m_pid = spawnAt(pid, argv.data(), input[0]);
    // errno still holds the clone3 failure here, as nothing in between touches it.
    failed = m_pid < 0 ? errno : 0;
  } else {
    failed = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
  }
  posix_spawn_file_actions_destroy(&actions);
  ::close(input[0]);
  m_input = input[1];
  // A spawn failure throws before the reaper starts, so no thread is left waiting on a pid that
  // never ran.
  if (failed != 0) throw std::runtime_error("spawn failed: " + arguments[0]);
  // The reaper captures this, so the destructor must join it before the members go.
  m_reaper = std::thread([this] {
    // Waits without reaping, so that the ended child stays a zombie until it is released.
    siginfo_t info{};
    // WNOWAIT leaves the child a zombie, so its pid stays taken while the lock below is awaited.
    while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    m_ended.wait(lock, [this] { return m_released; });
    int status = 0;
    // m_status is set under the same lock that reaping holds, so running() turns false at the
    // moment the pid is freed.
    while (::waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_status = status;
    m_ended.notify_all();
  });
  // Until the exec is done, ps would still show our own command line.
  for (int i = 0; i < 500 && cmdline(m_pid) != expected && running(); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

ChildProcess::~ChildProcess() {
  signal(SIGKILL);
  // release() must come before join(): with reapOnRelease the reaper would otherwise wait for
  // m_released forever. The SIGKILL before it lets the reaper's waitid return.
  release();
  m_reaper.join();
  ::close(m_input);
}

// True when m_status was set within timeout; returns at once when it already was.
bool ChildProcess::waitForEnd(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_ended.wait_for(lock, timeout, [this] { return m_status.has_value(); });
}

void ChildProcess::release() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_released = true;
  m_ended.notify_all();
}

void ChildProcess::signal(int number) {
  // The reaper reaps only with this lock held: until then the pid cannot pass to another process.
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_status) ::kill(m_pid, number);
}

bool ChildProcess::running() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return !m_status;
}

// m_status holds the raw waitpid status. A child ended by SIGKILL gives endSignal 9 and no
// exitStatus; one that called exit(3) gives exitStatus 3 and no endSignal.
std::optional<int> ChildProcess::endSignal() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_status || !WIFSIGNALED(*m_status)) return std::nullopt;
  return WTERMSIG(*m_status);
}

std::optional<int> ChildProcess::exitStatus() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_status || !WIFEXITED(*m_status)) return std::nullopt;
  return WEXITSTATUS(*m_status);
}

// Any failure (pipe, fork, a short write, a nonzero or signalled end) gives nullopt.
std::optional<std::string> answerOfChild(const std::function<std::string()>& work) {
  int result[2];
  if (::pipe2(result, O_CLOEXEC) != 0) return std::nullopt;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(result[0]);
    const std::string answer = work();
    for (std::size_t sent = 0; sent < answer.size();) {
      const ssize_t wrote = ::write(result[1], answer.data() + sent, answer.size() - sent);
      // _exit skips the atexit handlers and static destructors inherited from the test process;
      // status 1 tells the parent the answer was cut short.
      if (wrote <= 0) ::_exit(1);
      sent += static_cast<std::size_t>(wrote);
    }
    ::_exit(0);
  }
  ::close(result[1]);
  std::string answer;
  char buffer[4096];
  // Reading ends at end of file, which comes only after every write end is closed. That is why the
  // parent closed its own copy first. When fork failed, the read returns 0 at once.
  for (ssize_t got; (got = ::read(result[0], buffer, sizeof buffer)) != 0;) {
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) break;
    answer.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(result[0]);
  int status = 0;
  // waitpid also reaps the child, so none is left a zombie.
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::nullopt;
  return answer;
}

bool forbidThreads() {
  constexpr uid_t kNobody = 65534;
  // Groups are dropped and the group id set before the user id, since after setuid the process may
  // no longer change them. Only root takes this step.
  if (::geteuid() == 0 && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
    return false;
  const rlimit none{0, 0};
  return ::setrlimit(RLIMIT_NPROC, &none) == 0;
}
