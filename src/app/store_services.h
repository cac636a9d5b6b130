#pragma once
// Everything the store waits on and works with: the core, the defaults, the login item, the sleep
// clock, and where its work runs and when its timers fire.
#include "app/core_services.h"
#include "app/work_queues.h"

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace platform {
class Defaults;
}

struct StoreServices {
  // Called on worker threads, apart from the clock, which any thread reads.
  CoreServices core;

  // Main thread only.
  platform::Defaults* defaults = nullptr;  // where the settings and "diskItems" live
  // Registers (true) or unregisters (false) the login item; absent on success, else the reason.
  std::function<std::optional<std::string>(bool on)> setLoginItem{};
  // Whether the login item is registered now (read each time a view draws its switch).
  std::function<bool()> loginItemEnabled{};
  std::function<std::chrono::nanoseconds()> sleepClock{};
  // The user's home folder without a trailing "/" (empty when unknown); the panel shows paths
  // below it with "~".
  std::string home{};

  Executor executor{};
  Scheduler scheduler{};
};

// The real collaborators around the given core, executor and scheduler (which the application
// makes and owns).
StoreServices systemStoreServices(CoreServices core, Executor executor, Scheduler scheduler);
