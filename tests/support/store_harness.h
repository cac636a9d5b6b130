#pragma once
// A store wired to the made-up world: a manual executor the test drains task by task, the world's
// wall and sleep clocks with timers that fire only when the test advances them, a real defaults
// file in a temporary folder, and the world's process table, disk and killer.
#include "app/store.h"
#include "app/store_services.h"
#include "fakes/fake_world.h"
#include "platform/defaults.h"
#include "support/temp_folder.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

class ManualExecutor {
 public:
  struct Task {
    Priority priority = Priority::utility;
    std::function<void()> work;
  };

  Executor executor();
  std::deque<Task>& detached() { return m_detached; }
  std::size_t mainPending() const { return m_main.size(); }

  // Runs the main queue until it is empty, also what the tasks queue meanwhile.
  void runMain();
  // Runs one detached task (by position in the queue), then the main queue.
  void runDetached(std::size_t index = 0);
  // Runs everything, detached tasks in the order queued, until both queues are empty; false when
  // they are still not empty after maxTasks detached tasks (a cycle that never settles).
  bool drain(int maxTasks = 1000);

  // No thread can be had: detached work is dropped, and the call says so.
  bool refuses = false;

 private:
  std::deque<Task> m_detached;
  std::deque<std::function<void()>> m_main;
};

class StoreHarness : public FakeWorld {
 public:
  // The store over this world; the test drains its first refresh itself.
  Store& start();
  void stop() { m_store.reset(); }
  Store& store() { return *m_store; }
  StoreServices services() { return services(core()); }
  // The same around another core.
  StoreServices services(CoreServices core);

  TempFolder folder;
  platform::Defaults defaults{folder / "config/tavlin/defaults.json"};
  ManualExecutor executor;

  std::string home = "/home/me";  // what the store hands the panel for "~"

  // The login item.
  std::vector<bool> loginCalls;
  std::optional<std::string> loginFailure;
  bool loginEnabled = false;  // follows every call that succeeds

 private:
  std::unique_ptr<Store> m_store;
};

// Counts the store's change notifications and lets a test look at the store as each arrives.
struct Notifications {
  Notifications(Store& watched, std::function<void()> look = {});
  ~Notifications();
  Store& store;
  int token = 0;
  int count = 0;
};
