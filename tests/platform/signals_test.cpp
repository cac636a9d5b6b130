#include "platform/signals.h"

#include "support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

TEST(Signals, HandleStaysBoundToItsProcessAfterItEnds) {
  ChildProcess child({"/bin/sleep", "30"});
  auto handle = platform::ProcessHandle::open(child.pid());
  ASSERT_TRUE(handle);
  EXPECT_EQ(handle->pid(), child.pid());
  EXPECT_TRUE(handle->alive());
  EXPECT_TRUE(platform::alive(child.pid()));

  EXPECT_TRUE(handle->signal(SIGKILL));
  ASSERT_TRUE(child.waitForEnd(5s));
  // Reaped: whatever process gets this pid next, the handle reaches nothing.
  EXPECT_FALSE(handle->alive());
  EXPECT_FALSE(handle->signal(SIGKILL));
}

TEST(Signals, AliveByPid) {
  EXPECT_TRUE(platform::alive(::getpid()));
  EXPECT_FALSE(platform::alive(0));
  EXPECT_FALSE(platform::alive(-1));
}

}  // namespace
