// The store's start and end, the timer that follows the refresh interval, the way back to the
// store from other threads, and its observers.
#include "app/store.h"
#include "app/store_services.h"

#include <algorithm>
#include <chrono>

namespace {

constexpr std::chrono::seconds kFirstDiskRead{15};

}  // namespace

Store::Store(StoreServices services)
    : m_services(std::make_unique<StoreServices>(std::move(services))), m_self(std::make_shared<Store*>(this)) {
  readSettings();
  readDiskItems();
  if (m_disk.empty()) {
    m_services->scheduler.at(m_services->sleepClock() + kFirstDiskRead, [back = back()] {
      back.run([](Store& store) {
        if (!store.m_diskRead) store.refreshDisk();
      });
    });
  }
  startTimer();
  refresh();
}

Store::~Store() {
  if (m_timer) m_timer();
}

void Store::startTimer() {
  if (m_timer) m_timer();
  const std::chrono::seconds period{std::clamp<std::int64_t>(m_interval, 1, kMaxInterval)};
  m_timer = m_services->scheduler.repeat(period, [back = back()] {
    back.run([](Store& store) { store.timerTick(); });
  });
}

void Store::Back::post(std::function<void(Store&)> work) const {
  main([self = self, work = std::move(work)] {
    if (const std::shared_ptr<Store*> store = self.lock()) work(**store);
  });
}

void Store::Back::run(const std::function<void(Store&)>& work) const {
  if (const std::shared_ptr<Store*> store = self.lock()) work(**store);
}

const std::string& Store::home() const { return m_services->home; }

TimeStamp Store::now() const { return m_services->core.clock.now(); }

Store::Back Store::back() const { return Back{m_services->executor.main, m_self}; }

int Store::observe(std::function<void()> observer) {
  m_observers.emplace(m_nextObserver, std::move(observer));
  return m_nextObserver++;
}

void Store::unobserve(int token) { m_observers.erase(token); }

void Store::willChange() {
  // A copy, so that an observer may add or remove observers while being told.
  const auto observers = m_observers;
  for (const auto& [token, observer] : observers) observer();
}

void Store::animated(const std::function<void()>& change) {
  m_listAnimated = true;
  change();
  m_listAnimated = false;
}
