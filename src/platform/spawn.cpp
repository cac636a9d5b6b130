#include "platform/spawn.h"

#include "common/shortage.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <system_error>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// How long a killed child may take to end before it is left behind.
constexpr std::chrono::milliseconds kReapWait{2000};

struct Launch {
  pid_t pid = -1;
  int readEnd = -1;
  std::optional<std::string> error;
  const char* shortage = nullptr;
};

std::vector<std::string> mergedEnvironment(const std::map<std::string, std::string>& overlay) {
  std::vector<std::string> merged;
  for (char** entry = environ; entry && *entry; ++entry) {
    const std::string_view text(*entry);
    if (!overlay.contains(std::string(text.substr(0, text.find('='))))) merged.emplace_back(text);
  }
  for (const auto& [key, value] : overlay) merged.push_back(key + "=" + value);
  return merged;
}

std::vector<char*> pointersTo(std::vector<std::string>& texts) {
  std::vector<char*> pointers;
  for (std::string& text : texts) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

std::string errorText(const std::string& program, int error) {
  return program + ": " + std::generic_category().message(error);
}

// Close-on-exec pipe whose ends are above the standard streams, so no other call's child inherits
// them and the child's own dup2 cannot collide with them.
bool makePipe(int (&ends)[2]) {
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  for (int& end : ends) {
    if (end > STDERR_FILENO) continue;
    const int moved = ::fcntl(end, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(end);
    end = moved;
  }
  if (ends[0] >= 0 && ends[1] >= 0) return true;
  for (int end : ends)
    if (end >= 0) ::close(end);
  return false;
}

int startChild(const SpawnRequest& request, int writeEnd, pid_t& pid) {
  const int piped = request.piped == PipedStream::error ? STDERR_FILENO : STDOUT_FILENO;
  const int other = piped == STDOUT_FILENO ? STDERR_FILENO : STDOUT_FILENO;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  posix_spawn_file_actions_adddup2(&actions, writeEnd, piped);
  if (request.piped == PipedStream::both)
    posix_spawn_file_actions_adddup2(&actions, writeEnd, other);
  else
    posix_spawn_file_actions_addopen(&actions, other, "/dev/null", O_WRONLY, 0);
  if (request.workingFolder >= 0) posix_spawn_file_actions_addfchdir_np(&actions, request.workingFolder);
  // Descriptors someone opened without close-on-exec must not reach the child either.
  posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);
  // The child starts with no blocked signals and default handlers, whatever this thread has.
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<std::string> arguments{request.program};
  arguments.insert(arguments.end(), request.arguments.begin(), request.arguments.end());
  std::vector<std::string> environment = mergedEnvironment(request.environment);
  std::vector<char*> argv = pointersTo(arguments);
  std::vector<char*> envp = pointersTo(environment);
  const int error = ::posix_spawn(&pid, request.program.c_str(), &actions, &attributes, argv.data(),
                                  request.environment.empty() ? environ : envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return error;
}

Launch launch(const SpawnRequest& request) {
  Launch started;
  if (request.program.empty() || request.program.front() != '/') {
    started.error = "\"" + request.program + "\" is not an absolute path";
    return started;
  }
  int ends[2];
  if (!makePipe(ends)) {
    const int error = errno;
    started.error = errorText(request.program, error);
    started.shortage = shortage::of(error, shortage::kProgram);
    return started;
  }
  const int error = startChild(request, ends[1], started.pid);
  ::close(ends[1]);
  if (error != 0) {
    ::close(ends[0]);
    started.error = errorText(request.program, error);
    started.shortage = shortage::of(error, shortage::kProgram);
    return started;
  }
  started.readEnd = ends[0];
  return started;
}

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::clamp<decltype(left)>(left, 0, 60'000));
}

enum class Reading { ended, timedOut, overflowed };

// Reads to the end of the stream, until the deadline, or until more than limit bytes came; poll
// keeps the deadline even while the child writes nothing. At most limit bytes are kept.
Reading readUntil(int fd, Clock::time_point deadline, std::size_t limit, std::string& output) {
  char buffer[16384];
  for (;;) {
    const int wait = millisecondsUntil(deadline);
    if (wait == 0) return Reading::timedOut;
    pollfd ready{fd, POLLIN, 0};
    const int polled = ::poll(&ready, 1, wait);
    if (polled < 0 && errno == EINTR) continue;
    if (polled < 0) return Reading::ended;
    if (polled == 0) continue;
    // One byte past the room left tells a stream that ends exactly at the limit from one that
    // goes on.
    const std::size_t room = limit - output.size();
    const ssize_t count = ::read(fd, buffer, room < sizeof buffer ? room + 1 : sizeof buffer);
    if (count > 0 && static_cast<std::size_t>(count) > room) {
      output.append(buffer, room);
      return Reading::overflowed;
    }
    if (count > 0) output.append(buffer, static_cast<std::size_t>(count));
    else if (count == 0 || (errno != EINTR && errno != EAGAIN)) return Reading::ended;
  }
}

// Waits for the child to exit until the deadline; a child that closed its stream but keeps
// running is polled with growing pauses. False when the deadline passed first.
bool waitUntil(pid_t pid, Clock::time_point deadline, int& status) {
  auto pause = std::chrono::milliseconds(1);
  for (;;) {
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return true;
    if (done < 0 && errno != EINTR) return true;  // not ours to wait for (SIGCHLD ignored)
    if (millisecondsUntil(deadline) == 0) return false;
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - Clock::now()));
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
}

// The wait is bounded: a child stuck in the kernel on a mount that stopped answering outlives even
// SIGKILL. Such a child is left to a thread of its own that reaps it whenever it ends; its status
// is then unknown (-1).
int killAndReap(pid_t pid) {
  // The child is not reaped yet, so its pid cannot have been reused.
  ::kill(pid, SIGKILL);
  int status = -1;
  if (waitUntil(pid, Clock::now() + kReapWait, status)) return status;
  try {
    std::thread([pid] {
      int ignored = 0;
      while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {  // no thread to be had: it stays a zombie until we exit
  }
  return -1;
}

}  // namespace

SpawnResult spawn(const SpawnRequest& request) {
  SpawnResult result;
  const Clock::time_point deadline = Clock::now() + request.timeLimit;
  Launch child = launch(request);
  if (child.error) {
    result.launchError = child.error;
    result.shortage = child.shortage;
    return result;
  }
  const Reading reading = readUntil(child.readEnd, deadline, request.outputLimit, result.output);
  ::close(child.readEnd);
  int status = -1;
  if (reading != Reading::ended || !waitUntil(child.pid, deadline, status)) {
    result.overflowed = reading == Reading::overflowed;
    result.timedOut = !result.overflowed;
    status = killAndReap(child.pid);
  }
  if (status != -1 && WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (status != -1 && WIFSIGNALED(status)) result.signal = WTERMSIG(status);
  return result;
}

}  // namespace platform
