#pragma once
// The store's scheduler on Qt: repeating timers on the event loop, and one-off work when the sleep
// clock (which counts while the machine sleeps) reaches a deadline. Everything runs on the thread
// that made this object and stops with it.
#include <QObject>

#include "app/work_queues.h"

class QtScheduler {
 public:
  QtScheduler() = default;
  QtScheduler(const QtScheduler&) = delete;
  QtScheduler& operator=(const QtScheduler&) = delete;

  // Valid as long as this object; its timers are children of it. Called on its own thread.
  Scheduler scheduler();

 private:
  QObject m_timers;
};
