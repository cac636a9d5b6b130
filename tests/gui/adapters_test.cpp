// The store's Qt adapters: the worker pool with its priorities and the event loop as main queue,
// the repeating timers and the alarm on the sleep clock.
#include <gtest/gtest.h>

#include <QThread>
#include <QTimer>
#include <atomic>
#include <condition_variable>
#include <mutex>

#include "gui/qt_executor.h"
#include "gui/qt_scheduler.h"
#include "gui_wait.h"
#include "platform/own_process.h"
#include "support/child_process.h"
#include "support/gui/gui_app.h"

namespace {

using namespace std::chrono_literals;

class Adapters : public testing::Test {
 protected:
  void SetUp() override { ensureGuiApp(); }
};

TEST_F(Adapters, DetachedWorkRunsOffTheMainThreadAndReportsBackInOrder) {
  QtExecutor pool;
  Executor executor = pool.executor();
  std::vector<int> order;
  std::atomic<bool> offMain{false};
  QThread* const main = QThread::currentThread();
  executor.detached(Priority::utility, [&] {
    offMain = QThread::currentThread() != main;
    for (int i = 0; i < 3; ++i)
      executor.main([&order, i, main] {
        if (QThread::currentThread() == main) order.push_back(i);
      });
  });
  ASSERT_TRUE(waitUntil([&] { return order.size() == 3; }));
  EXPECT_TRUE(offMain);
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
  EXPECT_TRUE(pool.waitForWorkers(1s));
}

TEST_F(Adapters, WhatTheUserAskedForGoesAheadOfQueuedScans) {
  QtExecutor pool(1);
  Executor executor = pool.executor();
  std::mutex lock;
  std::condition_variable released;
  bool go = false;
  std::vector<std::string> ran;
  executor.detached(Priority::utility, [&] {
    std::unique_lock<std::mutex> held(lock);
    released.wait(held, [&] { return go; });
  });
  executor.detached(Priority::utility, [&] { ran.push_back("scan"); });
  executor.detached(Priority::userInitiated, [&] { ran.push_back("kill"); });
  {
    std::lock_guard<std::mutex> held(lock);
    go = true;
  }
  released.notify_all();
  ASSERT_TRUE(pool.waitForWorkers(5s));
  EXPECT_EQ(ran, (std::vector<std::string>{"kill", "scan"}));
}

// Work that no thread can take is refused, never silently lost: the store then says why nothing
// came of it.
TEST_F(Adapters, WorkNoThreadCanTakeIsRefused) {
  const std::optional<std::string> answer = answerOfChild([] {
    if (!forbidThreads()) return std::string("no limit");
    QtExecutor pool;
    const bool started = pool.executor().detached(Priority::utility, [] {});
    return std::string(started ? "started" : "refused") + (pool.waitForWorkers(1s) ? ", none pending" : "");
  });
  EXPECT_EQ(answer, "refused, none pending");
}

TEST_F(Adapters, RepeatingTimersTickUntilCancelled) {
  int ticks = 0;
  TimerCancel cancel;
  {
    QtScheduler timers;
    cancel = timers.scheduler().repeat(1s, [&ticks] { ++ticks; });
    ASSERT_TRUE(waitUntil([&] { return ticks == 2; }, 5s));
    cancel();
    cancel();
    // Past the moment the next tick was due, the event loop running all the while.
    bool past = false;
    QTimer::singleShot(1200ms, Qt::PreciseTimer, [&past] { past = true; });
    ASSERT_TRUE(waitUntil([&past] { return past; }));
    EXPECT_EQ(ticks, 2);
  }
  cancel();  // after its scheduler is gone: nothing
}

TEST_F(Adapters, AlarmsGoOffWhenTheSleepClockReachesTheirDeadline) {
  QtScheduler timers;
  const auto deadline = platform::sinceBoot() + 150ms;
  std::optional<std::chrono::nanoseconds> firedAt;
  bool late = false;
  timers.scheduler().at(deadline, [&] { firedAt = platform::sinceBoot(); });
  timers.scheduler().at(platform::sinceBoot() - 1s, [&] { late = true; });  // already due
  ASSERT_TRUE(waitUntil([&] { return firedAt && late; }));
  EXPECT_GE(*firedAt, deadline);

  bool never = false;
  {
    QtScheduler gone;
    gone.scheduler().at(platform::sinceBoot() + 50ms, [&] { never = true; });
  }
  bool past = false;
  timers.scheduler().at(platform::sinceBoot() + 100ms, [&past] { past = true; });
  ASSERT_TRUE(waitUntil([&past] { return past; }));
  EXPECT_FALSE(never);
}

}  // namespace
