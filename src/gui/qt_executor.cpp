#include "gui/qt_executor.h"

#include <QMetaObject>
#include <algorithm>
#include <system_error>
#include <thread>

#include "platform/cores.h"

namespace {

// The work blocks on child programs and on the disk, so there are more threads than cores: a long
// measurement must not hold back a kill. Idle threads end after a while.
constexpr int kMinWorkers = 8;
constexpr std::chrono::seconds kIdleThread{30};

}  // namespace

QtExecutor::QtExecutor(int maxWorkers) {
  if (maxWorkers <= 0) maxWorkers = std::max<int>(kMinWorkers, 2 * static_cast<int>(platform::usableCores()));
  m_maxWorkers = maxWorkers;
}

QtExecutor::~QtExecutor() {
  std::unique_lock lock(m_lock);
  m_stopping = true;
  m_wake.notify_all();
  m_done.wait(lock, [this] { return m_workers == 0; });
}

Executor QtExecutor::executor() {
  Executor executor;
  executor.detached = [this](Priority priority, std::function<void()> work) {
    return start(priority, std::move(work));
  };
  executor.main = [context = &m_main](std::function<void()> work) {
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
  };
  return executor;
}

bool QtExecutor::waitForWorkers(std::chrono::milliseconds limit) {
  std::unique_lock lock(m_lock);
  return m_done.wait_for(lock, limit, [this] { return m_pending == 0; });
}

std::deque<std::function<void()>>& QtExecutor::queueOf(Priority priority) {
  return priority == Priority::userInitiated ? m_asked : m_utility;
}

std::size_t QtExecutor::queued() const { return m_asked.size() + m_utility.size(); }

bool QtExecutor::start(Priority priority, std::function<void()> work) {
  std::lock_guard lock(m_lock);
  std::deque<std::function<void()>>& queue = queueOf(priority);
  queue.push_back(std::move(work));
  ++m_pending;
  if (queued() <= static_cast<std::size_t>(m_waiting)) {
    m_wake.notify_one();
    return true;
  }
  if (m_workers >= m_maxWorkers) return true;  // a busy worker takes it next
  try {
    std::thread([this] { serve(); }).detach();
    ++m_workers;
  } catch (const std::system_error&) {
    // The workers that serve take it once they are free; without any, nothing ever would.
    if (m_workers > 0) return true;
    queue.pop_back();
    --m_pending;
    return false;
  }
  return true;
}

void QtExecutor::serve() {
  std::unique_lock lock(m_lock);
  for (;;) {
    std::deque<std::function<void()>>& queue = m_asked.empty() ? m_utility : m_asked;
    if (!queue.empty()) {
      std::function<void()> work = std::move(queue.front());
      queue.pop_front();
      lock.unlock();
      work();
      work = nullptr;  // what it holds goes before the count says it is done
      lock.lock();
      if (--m_pending == 0) m_done.notify_all();
      continue;
    }
    if (m_stopping) break;
    ++m_waiting;
    const bool woken = m_wake.wait_for(lock, kIdleThread, [this] { return m_stopping || queued() > 0; });
    --m_waiting;
    if (!woken) break;
  }
  --m_workers;
  m_done.notify_all();
}
