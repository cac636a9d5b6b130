#pragma once
// The store's executor on Qt: detached work on a pool of worker threads, where what the user just
// asked for (kills, removals) goes ahead of queued scans, and main work queued on the event loop
// of the thread that made this object. The pool is our own rather than QThreadPool, which loses the
// work it hands a thread that cannot start: here work that no thread can take is refused, so that
// the store can say why nothing came of it.
#include <QObject>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

#include "app/work_queues.h"

class QtExecutor {
 public:
  // maxWorkers 0: a pool sized for this machine.
  explicit QtExecutor(int maxWorkers = 0);
  // Waits for the running and queued work: destroy it only once the workers are done (see
  // waitForWorkers).
  ~QtExecutor();
  QtExecutor(const QtExecutor&) = delete;
  QtExecutor& operator=(const QtExecutor&) = delete;

  // Valid as long as this object; callable from any thread.
  Executor executor();
  // True once no detached work runs or waits; false when some still does after `limit`.
  bool waitForWorkers(std::chrono::milliseconds limit);

 private:
  // False when the work was refused: no thread serves and none could be started.
  bool start(Priority priority, std::function<void()> work);
  void serve();
  std::deque<std::function<void()>>& queueOf(Priority priority);
  std::size_t queued() const;

  QObject m_main;  // lives on the event loop's thread: queued work runs there
  std::mutex m_lock;  // guards everything below
  std::condition_variable m_wake;  // for the workers: work came, or the end
  std::condition_variable m_done;  // for the waiters: all work ran, or a worker ended
  std::deque<std::function<void()>> m_asked;    // what the user asked for, first
  std::deque<std::function<void()>> m_utility;  // scans
  int m_maxWorkers = 1;
  int m_workers = 0;  // threads serving
  int m_waiting = 0;  // of them, waiting for work
  int m_pending = 0;  // work queued or running
  bool m_stopping = false;
};
