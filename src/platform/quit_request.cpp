/*
 * Turns the first SIGTERM into a byte on a nonblocking pipe whose read end the caller watches. The
 * handler finds the write end through a global that is stored before the handler is installed.
 */
#include "platform/quit_request.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

// A signal handler reaches nothing but what is global: the pipe's end it writes to.
std::atomic<int> g_requestEnd{-1};
static_assert(std::atomic<int>::is_always_lock_free, "read in a signal handler");

void noteRequest(int) {
  const int saved = errno;
  const char byte = 1;
  [[maybe_unused]] const ssize_t written = ::write(g_requestEnd.load(), &byte, 1);
  // Restored so that the interrupted code never sees errno changed by the handler's write.
  errno = saved;
}

int catchRequests() {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC | O_NONBLOCK) != 0) return -1;
  g_requestEnd.store(ends[1]);
  struct sigaction action {};
  action.sa_handler = noteRequest;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART | SA_RESETHAND;
  if (::sigaction(SIGTERM, &action, nullptr) != 0) {
    ::close(ends[0]);
    ::close(ends[1]);
    g_requestEnd.store(-1);
    return -1;
  }
  return ends[0];
}

}  // namespace

int quitRequests() {
  // The static makes catchRequests run once, so every call returns the same descriptor.
  static const int requests = catchRequests();
  return requests;
}

}  // namespace platform
