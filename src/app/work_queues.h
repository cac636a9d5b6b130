#pragma once
// Where the store's work runs and when its timers fire, handed in so that its cycles run the same
// under a test that drains the queues by hand as under the application's worker pool, event loop
// and timers.
#include <chrono>
#include <functional>

// How urgent a piece of detached work is: scans run at utility priority, what the user just asked
// for (kills, removals) at user-initiated priority.
enum class Priority { utility, userInitiated };

// Where work runs. Detached work may block and runs on a worker thread; main work runs on the one
// thread that owns the store, in the order posted. Both may be called from any thread. Detached
// work that no thread can take (none could be started) is dropped and the call returns false.
struct Executor {
  std::function<bool(Priority priority, std::function<void()> work)> detached;
  std::function<void(std::function<void()> work)> main;
};

// Stops a repeating timer; calling it again, or after the timer's owner is gone, does nothing.
using TimerCancel = std::function<void()>;

// Timers whose callbacks run on the main queue.
struct Scheduler {
  // Calls tick every period, the first time one full period from now, until cancelled.
  std::function<TimerCancel(std::chrono::seconds period, std::function<void()> tick)> repeat;
  // Calls work once the sleep clock (which keeps counting while the machine sleeps) reaches
  // deadline.
  std::function<void(std::chrono::nanoseconds deadline, std::function<void()> work)> at;
};
