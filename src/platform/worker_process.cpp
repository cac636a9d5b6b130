#include "platform/worker_process.h"

#include "platform/bounded_probe.h"
#include "platform/descriptor_output.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Set once in the worker, before its work starts and before any thread exists; read-only after.
std::int32_t g_frontPid = 0;

struct Pipe {
  int read = -1;
  int write = -1;
};

// What the worker says when its work is done.
struct Report {
  std::int32_t status = 0;
  std::int32_t leavesStuckProbes = 0;
};

bool makePipe(Pipe& pipe) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return false;
  pipe = {ends[0], ends[1]};
  return true;
}

void closeEnd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

bool writeAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written == 0) errno = EIO;  // a write that takes nothing would never end
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Where copied output goes. After a write fails, the rest is still read and dropped, so the
// worker never waits on a full pipe.
struct Target {
  int fd = -1;
  int error = 0;  // errno of the first failed write
};

// Copies one read's worth from `from` to `to`: the bytes read, 0 at the end of the stream, -1
// when nothing waits now.
ssize_t copySome(int from, Target& to) {
  char buffer[64 * 1024];
  ssize_t got = 0;
  do got = ::read(from, buffer, sizeof buffer);
  while (got < 0 && errno == EINTR);
  if (got < 0) return errno == EAGAIN ? -1 : 0;
  if (got > 0 && to.error == 0 && !writeAll(to.fd, buffer, static_cast<std::size_t>(got)))
    to.error = errno;
  return got;
}

// Everything written before the report is in the pipe by now.
void drain(int from, Target& to) {
  if (from >= 0)
    while (copySome(from, to) > 0) {
    }
}

[[noreturn]] void work(Pipe& output, Pipe& errors, Pipe& report, const std::function<int()>& run, pid_t front) {
  // Whoever ends the program ends its work too, as when it was one process.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != front) ::_exit(128 + SIGKILL);
  g_frontPid = front;
  // Without our own read ends, a writer whose reader went away fails instead of waiting for ever.
  closeEnd(output.read);
  closeEnd(errors.read);
  closeEnd(report.read);
  const int nothing = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  if (nothing >= 0) ::dup2(nothing, STDIN_FILENO);
  ::dup2(output.write, STDOUT_FILENO);
  ::dup2(errors.write, STDERR_FILENO);
  closeEnd(output.write);
  closeEnd(errors.write);
  if (nothing >= 0) ::close(nothing);

  const int status = run();
  std::cout.flush();
  std::fflush(nullptr);
  const Report done{status, stuckProbes() > 0 ? 1 : 0};
  writeAll(report.write, reinterpret_cast<const char*>(&done), sizeof done);
  // A stuck thread stays whatever we do; running the exit handlers beside it gains nothing.
  if (done.leavesStuckProbes) ::_exit(status);
  std::exit(status);
}

int exitStatusOf(pid_t child, int reported) {
  int status = 0;
  pid_t ended = 0;
  do ended = ::waitpid(child, &status, 0);
  while (ended < 0 && errno == EINTR);
  if (ended != child) return reported;
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return reported;
}

// Copies the worker's output and error to ours until its report says it leaves a probe stuck, or
// until it has ended.
WorkerEnd relay(pid_t child, int output, int errors, int report) {
  for (int fd : {output, errors, report}) ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  pollfd watched[3] = {{output, POLLIN, 0}, {errors, POLLIN, 0}, {report, POLLIN, 0}};
  Target targets[2] = {{STDOUT_FILENO, 0}, {STDERR_FILENO, 0}};
  Report done;
  std::size_t reportBytes = 0;
  while (watched[0].fd >= 0 || watched[1].fd >= 0 || watched[2].fd >= 0) {
    if (::poll(watched, 3, -1) < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i)
      if (watched[i].revents != 0 && copySome(watched[i].fd, targets[i]) == 0) watched[i].fd = -1;
    if (watched[2].revents != 0 && reportBytes < sizeof done) {
      const ssize_t got = ::read(report, reinterpret_cast<char*>(&done) + reportBytes, sizeof done - reportBytes);
      if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) watched[2].fd = -1;
      if (got > 0) reportBytes += static_cast<std::size_t>(got);
    }
    if (reportBytes == sizeof done && done.leavesStuckProbes) {
      drain(watched[0].fd, targets[0]);
      drain(watched[1].fd, targets[1]);
      return {done.status, outputFailure(targets[0].error)};
    }
    if (reportBytes == sizeof done) watched[2].fd = -1;
  }
  return {exitStatusOf(child, reportBytes == sizeof done ? done.status : 1), outputFailure(targets[0].error)};
}

}  // namespace

WorkerEnd runInWorker(const std::function<int()>& run) {
  Pipe output, errors, report;
  const bool piped = makePipe(output) && makePipe(errors) && makePipe(report);
  std::fflush(nullptr);
  const pid_t front = ::getpid();
  const pid_t child = piped ? ::fork() : -1;
  if (child == 0) work(output, errors, report, run, front);
  closeEnd(output.write);
  closeEnd(errors.write);
  closeEnd(report.write);
  const WorkerEnd end = child > 0 ? relay(child, output.read, errors.read, report.read) : WorkerEnd{run(), {}};
  closeEnd(output.read);
  closeEnd(errors.read);
  closeEnd(report.read);
  return end;
}

std::int32_t frontPid() { return g_frontPid; }

}  // namespace platform
