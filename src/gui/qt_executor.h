#pragma once
// The store's executor on Qt: detached work on a pool of worker threads, where what the user just
// asked for (kills, removals) goes ahead of queued scans, and main work queued on the event loop
// of the thread that made this object.
#include <QObject>
#include <QThreadPool>
#include <chrono>

#include "app/store_services.h"

class QtExecutor {
 public:
  // maxWorkers 0: a pool sized for this machine.
  explicit QtExecutor(int maxWorkers = 0);
  // Waits for the running work: destroy it only once the workers are done (see waitForWorkers).
  ~QtExecutor();
  QtExecutor(const QtExecutor&) = delete;
  QtExecutor& operator=(const QtExecutor&) = delete;

  // Valid as long as this object; callable from any thread.
  Executor executor();
  // True once no detached work runs or waits; false when some still does after `limit`.
  bool waitForWorkers(std::chrono::milliseconds limit);

 private:
  QObject m_main;  // lives on the event loop's thread: queued work runs there
  QThreadPool m_pool;
};
