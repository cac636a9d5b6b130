#pragma once
// A store wired to a made-up world: a manual executor the test drains task by task, fake wall and
// sleep clocks with timers that fire only when the test advances them, a real defaults file in a
// temporary folder, and a process table, disk and killer that the test sets up and inspects.
#include "app/store.h"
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

 private:
  std::deque<Task> m_detached;
  std::deque<std::function<void()>> m_main;
};

// The wall clock and the sleep clock move together, and only when the test says so.
class FakeTime {
 public:
  Scheduler scheduler();
  TimeStamp now() const { return m_wall; }
  std::chrono::nanoseconds sleep() const { return m_sleep; }
  // Moves both clocks forward, firing every timer and delayed task that falls due on the way, at
  // its own time.
  void advance(std::chrono::nanoseconds by);
  // Periods of the timers running now.
  std::vector<std::chrono::seconds> runningTimers() const;

 private:
  struct Timer {
    std::chrono::seconds period{};
    std::chrono::nanoseconds next{};
    std::function<void()> tick;
    bool running = true;
  };
  struct Delayed {
    std::chrono::nanoseconds deadline{};
    std::function<void()> work;
  };
  void moveTo(std::chrono::nanoseconds sleep);

  TimeStamp m_wall = TimeStamp(std::chrono::seconds(1'700'000'000));
  std::chrono::nanoseconds m_sleep = std::chrono::hours(1);
  std::vector<std::shared_ptr<Timer>> m_timers;
  std::vector<Delayed> m_delayed;
};

Proc makeProc(std::int32_t pid, std::string session, bool alive, std::int64_t age = 600,
              std::uint64_t memory = 0, std::string command = "node server.js");
RunningSession makeSession(std::int32_t pid, std::string session, std::optional<std::int64_t> idleFor,
                           TimeStamp now, std::int64_t age = 3600);
DiskItem makeItem(std::string id, DiskItem::Kind kind, std::optional<std::uint64_t> bytes = std::nullopt);

class StoreHarness {
 public:
  StoreHarness();

  // The store over this world; the test drains its first refresh itself.
  Store& start();
  void stop() { m_store.reset(); }
  Store& store() { return *m_store; }
  StoreServices services();

  TempFolder folder;
  platform::Defaults defaults{folder / "config/tavlin/defaults.json"};
  ManualExecutor executor;
  FakeTime time;

  // The process side.
  std::vector<Proc> procs;
  std::vector<RunningSession> running;
  // How the scan's processes are grouped; one group per session when not set.
  std::function<std::vector<SessionGroup>(const std::vector<Proc>&)> grouping;
  std::set<std::int32_t> survivors;                 // pids that outlive every kill; the rest leave
  // the table when signalled
  std::vector<std::vector<std::int32_t>> signalled;  // pids of each terminate call
  int scans = 0;
  bool keptCommandGroups = false;

  // The disk side.
  std::vector<DiskItem> worktrees;
  std::vector<DiskItem> caches;
  std::vector<DiskItem> scratch;
  std::map<std::string, std::uint64_t> sizes;  // by path; what measure adds up
  std::vector<std::string> measured;           // first path of each measurement, in order
  int contexts = 0;
  // What a removal does; by default it empties the item's paths and succeeds.
  std::function<std::optional<std::string>(const DiskItem&)> removal;
  std::vector<std::string> removed;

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
  Notifications(Store& store, std::function<void()> look = {});
  ~Notifications();
  Store& store;
  int token = 0;
  int count = 0;
};
