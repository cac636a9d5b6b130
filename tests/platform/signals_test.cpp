/*
 * Opens a handle on a real child's pid and checks that the handle keeps referring to that one
 * process. Once the child is reaped, the handle neither reports it alive nor signals anything. A
 * zombie counts as not alive both through its handle and by pid, even while its state can still be
 * read. The pids 0 and -1 never count as alive.
 */
#include "platform/signals.h"

#include "platform/proc_fs.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <csignal>
#include <thread>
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
  // Once the child is reaped, signalling through the handle fails rather than reaching whatever
  // process later takes the same pid.
  EXPECT_FALSE(handle->signal(SIGKILL));
}

// Signal 0 still reaches a process that ended until its parent reaps it; it runs nothing, though.
TEST(Signals, AZombieIsGone) {
  ChildProcess child({"/bin/sleep", "30"}, true);
  auto handle = platform::ProcessHandle::open(child.pid());
  ASSERT_TRUE(handle);
  std::optional<platform::ProcessState> state = platform::processState(child.pid());
  ASSERT_TRUE(state);
  EXPECT_EQ(state->name, "sleep");
  EXPECT_FALSE(state->zombie());
  ASSERT_TRUE(handle->signal(SIGTERM));
  // Polls up to 500 times at 10 ms, about five seconds, until the state reads as a zombie. A
  // failed read leaves `state` empty, and the loop goes on reading.
  for (int i = 0; i < 500 && !(state && state->zombie()); ++i) {
    std::this_thread::sleep_for(10ms);
    state = platform::processState(child.pid());
  }
  ASSERT_TRUE(state && state->zombie());
  EXPECT_EQ(state->name, "sleep");
  EXPECT_FALSE(handle->alive());
  EXPECT_FALSE(platform::alive(child.pid()));
  child.release();
  ASSERT_TRUE(child.waitForEnd(5s));
}

TEST(Signals, AliveByPid) {
  EXPECT_TRUE(platform::alive(::getpid()));
  // For kill, pid 0 means the caller's process group and -1 means every process it may signal, so
  // neither may count as one live process.
  EXPECT_FALSE(platform::alive(0));
  EXPECT_FALSE(platform::alive(-1));
}

}  // namespace
