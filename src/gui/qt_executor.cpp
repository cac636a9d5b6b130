#include "gui/qt_executor.h"

#include <QMetaObject>
#include <algorithm>

#include "platform/cores.h"

namespace {

// The work blocks on child programs and on the disk, so there are more threads than cores: a long
// measurement must not hold back a kill. Idle threads end after a while.
constexpr int kMinWorkers = 8;
constexpr int kIdleThreadMs = 30'000;

int queuePriority(Priority priority) {
  return priority == Priority::userInitiated ? 1 : 0;
}

}  // namespace

QtExecutor::QtExecutor(int maxWorkers) {
  if (maxWorkers <= 0) maxWorkers = std::max<int>(kMinWorkers, 2 * static_cast<int>(platform::usableCores()));
  m_pool.setMaxThreadCount(maxWorkers);
  m_pool.setExpiryTimeout(kIdleThreadMs);
}

QtExecutor::~QtExecutor() {
  m_pool.waitForDone();
}

Executor QtExecutor::executor() {
  Executor executor;
  executor.detached = [pool = &m_pool](Priority priority, std::function<void()> work) {
    pool->start(std::move(work), queuePriority(priority));
  };
  executor.main = [context = &m_main](std::function<void()> work) {
    QMetaObject::invokeMethod(context, std::move(work), Qt::QueuedConnection);
  };
  return executor;
}

bool QtExecutor::waitForWorkers(std::chrono::milliseconds limit) {
  return m_pool.waitForDone(static_cast<int>(limit.count()));
}
