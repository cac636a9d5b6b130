#pragma once
// Everything the store waits on, handed in so that its cycles run the same under a test that
// drains the queues by hand as under the application's worker pool, event loop and timers.
#include "app/core_services.h"
#include "platform/defaults.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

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

struct StoreServices {
  // Called on worker threads, apart from the clock, which any thread reads.
  CoreServices core;

  // Main thread only.
  platform::Defaults* defaults = nullptr;      // where the settings and "diskItems" live
  std::function<void()> keepCommandGroups;     // the watcher saves its records after each scan
  // Registers (true) or unregisters (false) the login item; absent on success, else the reason.
  std::function<std::optional<std::string>(bool on)> setLoginItem;
  // Whether the login item is registered now (read each time a view draws its switch).
  std::function<bool()> loginItemEnabled;
  std::function<std::chrono::nanoseconds()> sleepClock;
  // The user's home folder without a trailing "/" (empty when unknown); the panel shows paths
  // below it with "~".
  std::string home;

  Executor executor;
  Scheduler scheduler;
};

// The real collaborators around the given executor and scheduler (which the application makes).
StoreServices systemStoreServices(Executor executor, Scheduler scheduler);
