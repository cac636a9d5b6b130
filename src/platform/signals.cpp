#include "platform/signals.h"

#include "platform/proc_fs.h"

#include <cerrno>
#include <csignal>
#include <sys/syscall.h>
#include <unistd.h>

namespace platform {

namespace {

int sendThrough(int fd, int number) {
  return static_cast<int>(::syscall(SYS_pidfd_send_signal, fd, number, nullptr, 0U));
}

// Read before signal 0 is sent: when the signal then reaches the process, the pid was still its
// own while the state was read, so the state cannot be that of a newer process with the pid.
bool zombie(std::int32_t pid) {
  const std::optional<ProcessState> state = processState(pid);
  return state && state->zombie();
}

}  // namespace

std::optional<ProcessHandle> ProcessHandle::open(std::int32_t pid) {
  // 0 and negative pids would name whole process groups; 1 is init.
  if (pid <= 1 || pid == static_cast<std::int32_t>(::getpid())) return std::nullopt;
  const long fd = ::syscall(SYS_pidfd_open, static_cast<pid_t>(pid), 0U);
  if (fd < 0) return std::nullopt;
  return ProcessHandle(static_cast<int>(fd), pid);
}

ProcessHandle::ProcessHandle(ProcessHandle&& other) noexcept : m_fd(other.m_fd), m_pid(other.m_pid) {
  other.m_fd = -1;
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = other.m_fd;
    m_pid = other.m_pid;
    other.m_fd = -1;
  }
  return *this;
}

ProcessHandle::~ProcessHandle() {
  if (m_fd >= 0) ::close(m_fd);
}

bool ProcessHandle::alive() const {
  if (m_fd < 0) return false;
  const bool ended = zombie(m_pid);
  return (sendThrough(m_fd, 0) == 0 || errno == EPERM) && !ended;
}

bool ProcessHandle::signal(int number) const {
  return m_fd >= 0 && sendThrough(m_fd, number) == 0;
}

bool alive(std::int32_t pid) {
  if (pid <= 0) return false;
  const bool ended = zombie(pid);
  return (::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM) && !ended;
}

}  // namespace platform
