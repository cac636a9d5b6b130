#include "support/throwaway_user.h"

#include "discovery/shell.h"
#include "support/child_process.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <grp.h>
#include <iterator>
#include <linux/close_range.h>
#include <poll.h>
#include <pwd.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Who {
  uid_t uid;
  gid_t gid;
  std::string folder;
  bool ignoresTerm = false;
};

// Forks a child that becomes the user, in a session of its own like every shell Claude Code
// starts, and runs arguments with exactly environment. Its standard output and error go to out
// and err (/dev/null when -1). Returns its pid once the exec is done, -1 when it failed.
pid_t spawnAs(const Who& who, std::vector<std::string> arguments, std::vector<std::string> environment, int out,
              int err) {
  std::vector<char*> argv, envp;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  for (std::string& entry : environment) envp.push_back(entry.data());
  argv.push_back(nullptr);
  envp.push_back(nullptr);
  int status[2];
  if (::pipe2(status, O_CLOEXEC) != 0) return -1;
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only async-signal-safe calls from here to the exec.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::signal(SIGTERM, who.ignoresTerm ? SIG_IGN : SIG_DFL);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, 0);
    ::dup2(out >= 0 ? out : null, 1);
    ::dup2(err >= 0 ? err : null, 2);
    ::syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    ::setsid();
    if (::setgroups(0, nullptr) == 0 && ::setgid(who.gid) == 0 && ::setuid(who.uid) == 0 &&
        ::chdir(who.folder.c_str()) == 0)
      ::execve(argv[0], argv.data(), envp.data());
    const int error = errno;
    [[maybe_unused]] auto written = ::write(status[1], &error, sizeof error);
    ::_exit(127);
  }
  ::close(status[1]);
  int error = 0;
  ssize_t got;
  while ((got = ::read(status[0], &error, sizeof error)) < 0 && errno == EINTR) {
  }
  ::close(status[0]);
  if (pid > 0 && got > 0) {
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// Reads both pipes to their end, or until the deadline; true when both ended.
bool readAll(int out, int err, std::string& output, std::string& errors, std::chrono::steady_clock::time_point deadline) {
  pollfd fds[2] = {{out, POLLIN, 0}, {err, POLLIN, 0}};
  std::string* into[2] = {&output, &errors};
  int open = 2;
  while (open > 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left <= 0ms) return false;
    if (::poll(fds, 2, static_cast<int>(left.count())) < 0 && errno != EINTR) return false;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(fds[i].fd, buffer, sizeof buffer);
      if (got > 0) {
        into[i]->append(buffer, static_cast<std::size_t>(got));
      } else if (got == 0 || errno != EINTR) {
        fds[i].fd = -1;
        --open;
      }
    }
  }
  return true;
}

// A user number that no user has and whose scratch root is not there, spread by our pid so that
// parallel test programs rarely meet.
uid_t freeUid(int attempt) {
  for (uid_t uid = 40000 + static_cast<uid_t>(::getpid() % 500) * 40 + static_cast<uid_t>(attempt);; uid += 50)
    if (!::getpwuid(uid) && !fs::exists(fs::symlink_status("/tmp/claude-" + std::to_string(uid)))) return uid;
}

std::optional<uid_t> realUid(const std::string& pid) {
  std::ifstream status("/proc/" + pid + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("Uid:")) return static_cast<uid_t>(std::strtoul(line.c_str() + 4, nullptr, 10));
  return std::nullopt;
}

}  // namespace

ThrowawayUser::ThrowawayUser() {
  static std::atomic<int> made{0};
  // A run killed before its end leaves its user behind, under a process number that comes round
  // again: its name is passed over.
  do m_name = "tavlin-tu-" + std::to_string(::getpid()) + "-" + std::to_string(made++);
  while (::getpwnam(m_name.c_str()));
  m_home = m_folder / "home";
  fs::permissions(m_folder.path(), fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
  fs::create_directories(m_home);
  // Another test may hold the password file's lock or take the same number; a number whose
  // scratch root an earlier run left behind would show that run's folders to this user.
  for (int attempt = 0; attempt < 50; ++attempt) {
    const uid_t candidate = freeUid(attempt);
    std::optional<std::string> failed = Shell::failure(
        "/usr/sbin/useradd", {"-M", "-U", "-u", std::to_string(candidate), "-d", m_home, "-s", "/usr/sbin/nologin", m_name});
    m_failure = failed.value_or("");
    if (!failed) break;
    std::this_thread::sleep_for(100ms);
  }
  if (!m_failure.empty()) return;
  m_made = true;
  const passwd* entry = ::getpwnam(m_name.c_str());
  if (!entry) {
    m_failure = "the new user has no password entry";
    return;
  }
  m_uid = entry->pw_uid;
  m_gid = entry->pw_gid;
  own(m_home);
  // The private folder a desktop session gives each user, so that nothing makes one in /tmp.
  fs::create_directories(runtimeFolder());
  fs::permissions(runtimeFolder(), fs::perms::owner_all);
  own(runtimeFolder());
}

ThrowawayUser::~ThrowawayUser() {
  if (!m_made) return;
  killAll();
  for (int attempt = 0; attempt < 50; ++attempt) {
    if (!Shell::failure("/usr/sbin/userdel", {m_name})) break;
    killAll();
    std::this_thread::sleep_for(100ms);
  }
  std::error_code ignored;
  if (m_madeScratchRoot) fs::remove_all(scratchRoot(), ignored);
}

void ThrowawayUser::killAll() const {
  if (m_uid == 0) return;  // never root's processes
  std::error_code error;
  for (const auto& entry : fs::directory_iterator("/proc", error)) {
    const std::string pid = entry.path().filename().string();
    if (pid.find_first_not_of("0123456789") != std::string::npos) continue;
    if (realUid(pid) == m_uid) ::kill(static_cast<pid_t>(std::stol(pid)), SIGKILL);
  }
}

std::string ThrowawayUser::install(const std::string& program, const std::string& name) const {
  const std::string copy = folder() + "/" + name;
  fs::copy_file(program, copy, fs::copy_options::overwrite_existing);
  // Readable, or the kernel makes the running program undumpable: its /proc/self files then belong
  // to root, and the sanitizers cannot read their options from /proc/self/environ.
  fs::permissions(copy, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  return copy;
}

void ThrowawayUser::own(const std::string& path) const {
  ::lchown(path.c_str(), m_uid, m_gid);
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(path, error))) return;
  for (const auto& entry : fs::recursive_directory_iterator(path, error))
    ::lchown(entry.path().c_str(), m_uid, m_gid);
}

std::optional<std::string> ThrowawayUser::call(const std::function<std::string()>& work) const {
  return answerOfChild([&] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(m_gid) != 0 || ::setuid(m_uid) != 0) ::_exit(127);
    return work();
  });
}

std::optional<std::string> ThrowawayUser::makeScratchRoot() {
  if (::mkdir(scratchRoot().c_str(), 0700) != 0) return scratchRoot() + " could not be made: " + std::strerror(errno);
  m_madeScratchRoot = true;
  ::chown(scratchRoot().c_str(), m_uid, m_gid);
  return std::nullopt;
}

std::vector<std::string> ThrowawayUser::environment(const std::vector<std::string>& extra) const {
  std::vector<std::string> entries = {"HOME=" + m_home, "PATH=/usr/bin:/bin"};
  auto given = [&](const std::string& name) {
    return std::any_of(extra.begin(), extra.end(), [&](const std::string& entry) { return entry.starts_with(name + "="); });
  };
  if (!given("XDG_RUNTIME_DIR")) entries.push_back("XDG_RUNTIME_DIR=" + runtimeFolder());
  for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(name); value && !given(name)) entries.push_back(std::string(name) + "=" + value);
  entries.insert(entries.end(), extra.begin(), extra.end());
  return entries;
}

ThrowawayUser::Finished ThrowawayUser::run(const std::vector<std::string>& arguments,
                                           const std::vector<std::string>& extra,
                                           std::chrono::milliseconds limit) const {
  Finished finished;
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) return finished;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    ::close(out[0]);
    ::close(out[1]);
    return finished;
  }
  const pid_t pid = spawnAs({m_uid, m_gid, m_home}, arguments, environment(extra), out[1], err[1]);
  ::close(out[1]);
  ::close(err[1]);
  const bool ended = pid > 0 && readAll(out[0], err[0], finished.output, finished.errors,
                                        std::chrono::steady_clock::now() + limit);
  ::close(out[0]);
  ::close(err[0]);
  if (pid <= 0) return finished;
  if (!ended) ::kill(pid, SIGKILL);  // our own child, not yet reaped
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (ended && WIFEXITED(status)) finished.status = WEXITSTATUS(status);
  return finished;
}

UserProcess::UserProcess(const ThrowawayUser& user, std::vector<std::string> arguments, const Options& options) {
  const Who who{user.uid(), user.gid(), options.folder.empty() ? user.home() : options.folder, options.ignoresTerm};
  const int errors = options.errors.empty()
                         ? -1
                         : ::open(options.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  m_pid = spawnAs(who, std::move(arguments), user.environment(options.environment), -1, errors);
  if (errors >= 0) ::close(errors);
  if (m_pid <= 0) return;
  m_reaper = std::thread([this] {
    // Waits without reaping, so that the pid stays ours while end() may still signal it.
    siginfo_t info{};
    while (::waitid(P_PID, static_cast<id_t>(m_pid), &info, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
    }
    std::lock_guard<std::mutex> lock(m_mutex);
    int status = 0;
    ::waitpid(m_pid, &status, 0);
    m_status = status;
    m_ended.notify_all();
  });
}

UserProcess::~UserProcess() {
  if (m_pid <= 0) return;
  end();
  m_reaper.join();
}

bool UserProcess::waitForEnd(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(m_mutex);
  return m_ended.wait_for(lock, timeout, [this] { return m_status.has_value(); });
}

bool UserProcess::running() {
  std::lock_guard<std::mutex> lock(m_mutex);
  return m_pid > 0 && !m_status;
}

std::optional<int> UserProcess::endSignal() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_status || !WIFSIGNALED(*m_status)) return std::nullopt;
  return WTERMSIG(*m_status);
}

void UserProcess::signal(int number) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_pid > 0 && !m_status) ::kill(m_pid, number);
}

std::optional<int> UserProcess::exitStatus() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!m_status || !WIFEXITED(*m_status)) return std::nullopt;
  return WEXITSTATUS(*m_status);
}

void UserProcess::end() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_pid <= 0 || m_status) return;
    ::kill(m_pid, SIGKILL);
  }
  waitForEnd(std::chrono::seconds(10));
}

std::string startTicks(pid_t pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const std::size_t name = stat.rfind(')');
  if (name == std::string::npos) return {};
  std::istringstream fields(stat.substr(name + 1));
  std::string field;
  for (int number = 3; number <= 22 && fields >> field; ++number) {
  }
  return field;
}
