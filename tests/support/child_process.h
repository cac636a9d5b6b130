#pragma once
// A process that a test starts and owns. A thread of its own reaps it the moment it ends, so an
// ended child never lingers as a zombie that still answers signal 0, unless the test asks for
// that zombie: then it is reaped on release() or when the value goes.
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

class ChildProcess {
 public:
  // arguments[0] is an absolute path. Returns once the program runs (its exec is done), with its
  // standard input on a pipe that stays open while the value lives. With a pid, the child gets
  // exactly that pid, which must be free (only root may choose one: clone3 with set_tid).
  explicit ChildProcess(std::vector<std::string> arguments, bool reapOnRelease = false, pid_t pid = 0);
  ~ChildProcess();  // SIGKILL when still running, then reaped
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  pid_t pid() const { return m_pid; }
  // The arguments joined by spaces, as ps prints the command line.
  const std::string& command() const { return m_command; }

  // True once it ended and was reaped; waits at most timeout for that.
  bool waitForEnd(std::chrono::milliseconds timeout);
  // Lets the reaper reap it (at once, or when it ends).
  void release();
  // Sends it the signal while it is not yet reaped, so the pid is still its own.
  void signal(int number);
  bool running();
  // The signal that ended it; absent while it runs or when it exited by itself.
  std::optional<int> endSignal();
  std::optional<int> exitStatus();

 private:
  pid_t m_pid = -1;
  int m_input = -1;
  std::string m_command;
  std::mutex m_mutex;
  std::condition_variable m_ended;
  std::optional<int> m_status;
  bool m_released = true;
  std::thread m_reaper;
};

// What work returns, run in a forked child of this process, so that what it changes (limits,
// namespaces, mounts) never reaches the test program; absent when the child did not end cleanly.
std::optional<std::string> answerOfChild(const std::function<std::string()>& work);
// In such a child: from now on it can start no thread and no process (a process limit of 0). Root
// is never held to that limit, so a child of root first becomes a user of no account, which can
// read only what is open to everyone. False when that could not be done.
bool forbidThreads();
