#include "platform/quit_request.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// What a child that asks itself to end twice reports on `report`: whether the first request made
// the descriptor readable and left it running. Runs in a child, as the second request ends it.
[[noreturn]] void askTwice(int report) {
  const int requests = platform::quitRequests();
  if (requests < 0 || platform::quitRequests() != requests) ::_exit(2);
  ::raise(SIGTERM);
  pollfd ready{requests, POLLIN, 0};
  const char* seen = ::poll(&ready, 1, 0) == 1 ? "noted" : "silent";
  [[maybe_unused]] const ssize_t written = ::write(report, seen, std::char_traits<char>::length(seen));
  ::raise(SIGTERM);
  ::_exit(3);
}

TEST(QuitRequest, TheFirstRequestIsNotedAndTheSecondEndsTheProcess) {
  int report[2];
  ASSERT_EQ(::pipe2(report, O_CLOEXEC), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) askTwice(report[1]);
  ::close(report[1]);
  std::string seen;
  char buffer[16];
  for (ssize_t got; (got = ::read(report[0], buffer, sizeof buffer)) > 0;) seen.append(buffer, static_cast<std::size_t>(got));
  ::close(report[0]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_EQ(seen, "noted");
  ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM);
}

}  // namespace
