/*
 * Keeps a sleep clock and a wall clock that only advance() moves, firing what scheduler()
 * registers. A timer first falls due one period after it is made, then repeats each period until
 * its cancel clears running. Delayed work runs once, at its deadline.
 */
#include "fake_time.h"

#include <algorithm>

Scheduler FakeTime::scheduler() {
  return {[this](std::chrono::seconds period, std::function<void()> tick) -> TimerCancel {
            auto timer = std::make_shared<Timer>(Timer{period, m_sleep + period, std::move(tick)});
            m_timers.push_back(timer);
            // The cancel holds only a weak pointer, so calling it after the timer is dropped does
            // nothing.
            return [weak = std::weak_ptr<Timer>(timer)] {
              if (auto stopped = weak.lock()) stopped->running = false;
            };
          },
          [this](std::chrono::nanoseconds deadline, std::function<void()> work) {
            m_delayed.push_back({deadline, std::move(work)});
          }};
}

void FakeTime::moveTo(std::chrono::nanoseconds sleep) {
  m_wall += std::chrono::duration_cast<TimeStamp::duration>(sleep - m_sleep);
  m_sleep = sleep;
}

void FakeTime::advance(std::chrono::nanoseconds by) {
  const std::chrono::nanoseconds target = m_sleep + by;
  for (;;) {
    std::erase_if(m_timers, [](const auto& timer) { return !timer->running; });
    // One past the target stands for "nothing due".
    std::chrono::nanoseconds due = target + std::chrono::nanoseconds(1);
    for (const auto& timer : m_timers) due = std::min(due, timer->next);
    for (const Delayed& delayed : m_delayed) due = std::min(due, delayed.deadline);
    if (due > target) break;
    // A deadline already passed runs at the current time; the clocks never go back.
    moveTo(std::max(due, m_sleep));
    // Delayed work due at the same time goes before timers. Each pass fires one item and then
    // rescans, so work it adds or cancels is seen.
    const auto delayed = std::find_if(m_delayed.begin(), m_delayed.end(), [due](const Delayed& each) { return each.deadline == due; });
    if (delayed != m_delayed.end()) {
      std::function<void()> work = std::move(delayed->work);
      m_delayed.erase(delayed);
      work();
      continue;
    }
    for (const auto& timer : m_timers) {
      if (timer->next != due) continue;
      timer->next += timer->period;
      const auto keep = timer;  // the tick may cancel it
      keep->tick();
      break;
    }
  }
  moveTo(target);
}

std::vector<std::chrono::seconds> FakeTime::runningTimers() const {
  std::vector<std::chrono::seconds> periods;
  for (const auto& timer : m_timers)
    if (timer->running) periods.push_back(timer->period);
  return periods;
}
