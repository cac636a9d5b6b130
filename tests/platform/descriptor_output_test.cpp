// A stream over a file descriptor: what it writes arrives whole, a failed write is remembered with
// its reason, and a reader that closed its pipe counts as no failure.
#include "platform/descriptor_output.h"

#include <gtest/gtest.h>

#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <ostream>
#include <unistd.h>

namespace {

std::string readAll(int fd) {
  std::string text;
  char buffer[4096];
  for (ssize_t got; (got = ::read(fd, buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
  return text;
}

TEST(DescriptorOutput, WritesArriveWhole) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  {
    platform::DescriptorOutput written(ends[1]);
    std::ostream out(&written);
    out << "orphans: 0" << '\n';
    out.write("live: 0\n", 8).flush();
    EXPECT_TRUE(out.good());
    EXPECT_EQ(written.failure(), std::nullopt);
  }
  ::close(ends[1]);
  EXPECT_EQ(readAll(ends[0]), "orphans: 0\nlive: 0\n");
  ::close(ends[0]);
}

TEST(DescriptorOutput, AFailedWriteIsRememberedWithItsReason) {
  const int full = ::open("/dev/full", O_WRONLY | O_CLOEXEC);
  ASSERT_GE(full, 0);
  platform::DescriptorOutput written(full);
  std::ostream out(&written);
  out << "orphans: 0\n" << std::flush;
  EXPECT_FALSE(out.good());
  EXPECT_EQ(written.failure(), "No space left on device");
  ::close(full);
}

// SIGPIPE is held back on this thread only, so that the write fails with EPIPE as it does where
// the signal is ignored; the pending signal is taken before it is let through again.
TEST(DescriptorOutput, AReaderThatWentAwayIsNoFailure) {
  int ends[2];
  ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
  ::close(ends[0]);
  sigset_t pipeSignal, previous;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ASSERT_EQ(::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous), 0);
  platform::DescriptorOutput written(ends[1]);
  std::ostream out(&written);
  out << "orphans: 0\n" << std::flush;
  const timespec now{0, 0};
  EXPECT_EQ(::sigtimedwait(&pipeSignal, nullptr, &now), SIGPIPE);
  ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  EXPECT_FALSE(out.good());
  EXPECT_EQ(written.failure(), std::nullopt);
  ::close(ends[1]);
}

}  // namespace
