#pragma once
// Signals to other processes. Every signal goes through a pidfd, which stays bound to the process
// it was opened for, so a pid that was reused meanwhile is never hit.
#include <cstdint>
#include <optional>

namespace platform {

class ProcessHandle {
 public:
  // Absent when the process is gone, when pidfds are not available, and always for pid 1 and
  // below and for our own process, which are never signalled.
  static std::optional<ProcessHandle> open(std::int32_t pid);

  ProcessHandle(ProcessHandle&& other) noexcept;
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ProcessHandle(const ProcessHandle&) = delete;
  ProcessHandle& operator=(const ProcessHandle&) = delete;
  ~ProcessHandle();

  std::int32_t pid() const { return m_pid; }
  // Signal 0 reaches the process, or is refused only for lack of permission, and the process is
  // no zombie: one that ended and waits for its parent to reap it is gone.
  bool alive() const;
  // True when the signal was delivered.
  bool signal(int number) const;

 private:
  ProcessHandle(int fd, std::int32_t pid) : m_fd(fd), m_pid(pid) {}

  int m_fd = -1;
  std::int32_t m_pid = 0;
};

// kill(pid, 0) succeeds or fails only for lack of permission (EPERM), and the process is no
// zombie; false for pid 0 and below.
bool alive(std::int32_t pid);

}  // namespace platform
