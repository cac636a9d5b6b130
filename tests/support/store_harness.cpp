/*
 * Runs the store's queued work only when the test asks, supplies the store's services from the
 * fake world, and counts store notifications. ManualExecutor keeps a main queue and a detached
 * queue, and the main queue runs after each detached task.
 */
#include "support/store_harness.h"

Executor ManualExecutor::executor() {
  return {[this](Priority priority, std::function<void()> work) {
            // With refuses set, the work is dropped and the call returns false.
            if (refuses) return false;
            m_detached.push_back({priority, std::move(work)});
            return true;
          },
          [this](std::function<void()> work) { m_main.push_back(std::move(work)); }};
}

void ManualExecutor::runMain() {
  while (!m_main.empty()) {
    std::function<void()> work = std::move(m_main.front());
    m_main.pop_front();
    work();
  }
}

void ManualExecutor::runDetached(std::size_t index) {
  // The task is moved out and erased before it runs, so work it queues cannot shift the position
  // being removed.
  Task task = std::move(m_detached.at(index));
  m_detached.erase(m_detached.begin() + static_cast<std::ptrdiff_t>(index));
  task.work();
  runMain();
}

bool ManualExecutor::drain(int maxTasks) {
  runMain();
  for (int ran = 0; !m_detached.empty(); ++ran) {
    // maxTasks counts detached tasks only. With 2 and a task that queues itself again each time,
    // two runs happen and the third check returns false.
    if (ran == maxTasks) return false;
    runDetached(0);
  }
  return true;
}

Store& StoreHarness::start() {
  m_store = std::make_unique<Store>(services());
  return *m_store;
}

StoreServices StoreHarness::services(CoreServices core) {
  StoreServices services{core};
  services.loginItemEnabled = [this] { return loginEnabled; };
  services.defaults = &defaults;
  // Each call is recorded; loginEnabled follows only while loginFailure is absent, and the failure
  // is what the call returns.
  services.setLoginItem = [this](bool on) {
    loginCalls.push_back(on);
    if (!loginFailure) loginEnabled = on;
    return loginFailure;
  };
  services.sleepClock = [this] { return time.sleep(); };
  services.home = home;
  services.executor = executor.executor();
  services.scheduler = time.scheduler();
  return services;
}

Notifications::Notifications(Store& watched, std::function<void()> look) : store(watched) {
  token = store.observe([this, look = std::move(look)] {
    ++count;
    if (look) look();
  });
}

// The token from observe goes back here, so the callback, which captures this, stops before the
// value goes.
Notifications::~Notifications() { store.unobserve(token); }
