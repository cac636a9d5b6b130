/*
 * Builds the made-up world the store tests run against: a manual executor, a fake clock, helpers
 * for processes, sessions and disk items, and a harness whose services read and record the test's
 * own fields. Detached work runs only when the test asks, and each detached task is followed by
 * the main queue, like background work posting back to the main thread. Timers and delayed work
 * fire only inside FakeTime::advance. The service lambdas capture the harness by pointer, so it
 * must not move while its store lives.
 */
#include "store_harness.h"

#include <gtest/gtest.h>

#include <algorithm>

// The first function queues detached work with its priority, the second main-thread work; neither
// runs anything.
Executor ManualExecutor::executor() {
  return {[this](Priority priority, std::function<void()> work) { m_detached.push_back({priority, std::move(work)}); },
          [this](std::function<void()> work) { m_main.push_back(std::move(work)); }};
}

void ManualExecutor::runMain() {
  while (!m_main.empty()) {
    // Moved out and popped before running, so work that queues more main work is picked up by the
    // same loop.
    std::function<void()> work = std::move(m_main.front());
    m_main.pop_front();
    work();
  }
}

void ManualExecutor::runDetached(std::size_t index) {
  // at() throws on a bad index; the entry is erased before it runs, so the task may queue new
  // detached work safely.
  Task task = std::move(m_detached.at(index));
  m_detached.erase(m_detached.begin() + static_cast<std::ptrdiff_t>(index));
  task.work();
  runMain();
}

// Counts detached tasks only: with maxTasks 2 and a task that always requeues another, two run,
// then false is returned.
bool ManualExecutor::drain(int maxTasks) {
  runMain();
  for (int ran = 0; !m_detached.empty(); ++ran) {
    if (ran == maxTasks) return false;
    runDetached(0);
  }
  return true;
}

Scheduler FakeTime::scheduler() {
  return {[this](std::chrono::seconds period, std::function<void()> tick) -> TimerCancel {
            // The first tick is one period after the current sleep clock, e.g. sleep 1 h and
            // period 30 s gives 1 h 30 s.
            auto timer = std::make_shared<Timer>(Timer{period, m_sleep + period, std::move(tick)});
            m_timers.push_back(timer);
            // The canceller only marks the timer stopped, and advance drops it on its next pass;
            // once the timer is gone, calling it does nothing.
            return [weak = std::weak_ptr<Timer>(timer)] {
              if (auto stopped = weak.lock()) stopped->running = false;
            };
          },
          [this](std::chrono::nanoseconds deadline, std::function<void()> work) {
            m_delayed.push_back({deadline, std::move(work)});
          }};
}

void FakeTime::moveTo(std::chrono::nanoseconds sleep) {
  // The wall clock moves by the same step as the sleep clock, so the two stay in step.
  m_wall += std::chrono::duration_cast<TimeStamp::duration>(sleep - m_sleep);
  m_sleep = sleep;
}

void FakeTime::advance(std::chrono::nanoseconds by) {
  const std::chrono::nanoseconds target = m_sleep + by;
  for (;;) {
    std::erase_if(m_timers, [](const auto& timer) { return !timer->running; });
    // One past the target stands for nothing due; it ends the loop when no earlier item exists.
    std::chrono::nanoseconds due = target + std::chrono::nanoseconds(1);
    for (const auto& timer : m_timers) due = std::min(due, timer->next);
    for (const Delayed& delayed : m_delayed) due = std::min(due, delayed.deadline);
    if (due > target) break;
    // A deadline already passed runs at the current time instead of moving the clock back.
    moveTo(std::max(due, m_sleep));
    // One item per pass, delayed work before a timer due at the same instant, because running
    // either may add or cancel items.
    const auto delayed = std::find_if(m_delayed.begin(), m_delayed.end(), [due](const Delayed& each) { return each.deadline == due; });
    if (delayed != m_delayed.end()) {
      std::function<void()> work = std::move(delayed->work);
      m_delayed.erase(delayed);
      work();
      continue;
    }
    for (const auto& timer : m_timers) {
      if (timer->next != due) continue;
      // Advanced before the tick, so a 30 s timer across 90 s fires three times, once per pass.
      timer->next += timer->period;
      const auto keep = timer;  // the tick may cancel it
      keep->tick();
      // The tick may add timers and invalidate this loop, so the pass ends here.
      break;
    }
  }
  // Covers the time left after the last item that fell due.
  moveTo(target);
}

std::vector<std::chrono::seconds> FakeTime::runningTimers() const {
  std::vector<std::chrono::seconds> periods;
  for (const auto& timer : m_timers)
    if (timer->running) periods.push_back(timer->period);
  return periods;
}

Proc makeProc(std::int32_t pid, std::string session, bool alive, std::int64_t age, std::uint64_t memory,
              std::string command) {
  Proc proc;
  proc.pid = pid;
  // Parent 1, and a process group equal to its own pid.
  proc.ppid = 1;
  proc.sessionID = std::move(session);
  proc.sessionAlive = alive;
  proc.age = age;
  proc.memory = memory;
  proc.command = std::move(command);
  proc.group = pid;
  return proc;
}

RunningSession makeSession(std::int32_t pid, std::string session, std::optional<std::int64_t> idleFor,
                           TimeStamp now, std::int64_t age) {
  RunningSession running;
  running.process = makeProc(pid, session, true, age, 0, "claude");
  running.sessionID = std::move(session);
  running.project = "project";
  if (idleFor) {
    running.status = RunningSession::Status::idle();
    // E.g. idleFor 60 gives statusSince 60 s before now; a busy session has no statusSince.
    running.statusSince = now - std::chrono::seconds(*idleFor);
  } else {
    running.status = RunningSession::Status::busy();
  }
  return running;
}

DiskItem makeItem(std::string id, DiskItem::Kind kind, std::optional<std::uint64_t> bytes) {
  DiskItem item;
  item.paths = {"/made-up/" + id};
  item.id = std::move(id);
  item.kind = kind;
  item.title = item.id;
  item.bytes = bytes;
  return item;
}

StoreHarness::StoreHarness() {
  removal = [this](const DiskItem& item) -> std::optional<std::string> {
    // Zeroes each path's size, so a later measurement of the item adds up to 0.
    for (const std::string& path : item.paths) sizes[path] = 0;
    return std::nullopt;
  };
}

Store& StoreHarness::start() {
  m_store = std::make_unique<Store>(services());
  return *m_store;
}

static std::vector<std::int32_t> pids(const std::vector<Proc>& procs) {
  std::vector<std::int32_t> list;
  for (const Proc& proc : procs) list.push_back(proc.pid);
  return list;
}

// One group per session, in the order the sessions first appear.
static std::vector<SessionGroup> groupBySession(const std::vector<Proc>& procs) {
  std::vector<SessionGroup> groups;
  for (const Proc& proc : procs) {
    auto group = std::find_if(groups.begin(), groups.end(), [&proc](const SessionGroup& each) { return each.sessionID == proc.sessionID; });
    if (group == groups.end()) {
      group = groups.insert(groups.end(), SessionGroup{proc.sessionID + "\n", proc.sessionID, "project", std::nullopt, std::nullopt, {}});
    }
    group->procs.push_back(proc);
  }
  return groups;
}

StoreServices StoreHarness::services() {
  StoreServices services;
  services.scan = [this] {
    ++scans;
    return procs;
  };
  // The test's grouping when set, else one group per session.
  services.group = [this](const std::vector<Proc>& list) { return grouping ? grouping(list) : groupBySession(list); };
  services.sessions = [this](const std::vector<Proc>&) { return running; };
  services.terminate = [this](const std::vector<Proc>& list, double grace) {
    EXPECT_EQ(grace, 2.0);
    std::set<std::int32_t> ended;
    for (const Proc& proc : list)
      if (survivors.count(proc.pid) == 0) ended.insert(proc.pid);
    const auto isEnded = [&ended](const Proc& proc) { return ended.count(proc.pid) > 0; };
    std::erase_if(procs, isEnded);
    std::erase_if(running, [&](const RunningSession& session) { return isEnded(session.process); });
    for (RunningSession& session : running) std::erase_if(session.procs, isEnded);
    signalled.push_back(pids(list));
  };
  services.alive = [this](std::int32_t pid) {
    // Survivors stay alive even when absent from the table.
    return survivors.count(pid) > 0 || std::any_of(procs.begin(), procs.end(), [pid](const Proc& proc) { return proc.pid == pid; });
  };
  services.context = [this] {
    ++contexts;
    return Disk::Context{};
  };
  services.worktrees = [this](const Disk::Context&) { return worktrees; };
  services.caches = [this] { return caches; };
  services.scratch = [this](const Disk::Context&) { return scratch; };
  services.remove = [this](const DiskItem& item, const Disk::Context&) {
    removed.push_back(item.id);
    return removal(item);
  };
  services.measure = [this](const std::vector<std::string>& paths) {
    std::uint64_t total = 0;
    for (const std::string& path : paths) total += sizes[path];
    // operator[] adds unknown paths as 0 bytes; an empty list is logged as an empty string.
    measured.push_back(paths.empty() ? std::string() : paths.front());
    return total;
  };
  services.loginItemEnabled = [this] { return loginEnabled; };
  services.defaults = &defaults;
  services.keepCommandGroups = [this] { keptCommandGroups = true; };
  services.setLoginItem = [this](bool on) {
    loginCalls.push_back(on);
    // A failure leaves loginEnabled as it was and is returned as the result.
    if (!loginFailure) loginEnabled = on;
    return loginFailure;
  };
  services.sleepClock = [this] { return time.sleep(); };
  services.home = home;
  services.now = [this] { return time.now(); };
  services.executor = executor.executor();
  services.scheduler = time.scheduler();
  return services;
}

Notifications::Notifications(Store& store, std::function<void()> look) : store(store) {
  // Counts each notification before the look runs; the token is kept for unobserve in the
  // destructor.
  token = store.observe([this, look = std::move(look)] {
    ++count;
    if (look) look();
  });
}

Notifications::~Notifications() { store.unobserve(token); }
