#pragma once
// The wall clock and the sleep clock of a made-up machine: they move together, and only when the
// test says so, firing the timers and delayed work of the scheduler it hands out on the way.
#include "app/core_services.h"
#include "app/work_queues.h"

#include <chrono>
#include <functional>
#include <memory>
#include <vector>

class FakeTime final : public WallClock {
 public:
  Scheduler scheduler();
  TimeStamp now() const override { return m_wall; }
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
