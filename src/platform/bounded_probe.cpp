#include "platform/bounded_probe.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace platform {

namespace {

// What one probe's thread and its caller share; the thread holds it for as long as it runs.
struct Probe {
  std::mutex lock;
  std::condition_variable ended;
  bool done = false;
  bool abandoned = false;
};

// The abandoned probes still running, by key.
struct Stuck {
  std::mutex lock;
  std::map<std::string, std::size_t> byKey;
  std::size_t total = 0;
};

Stuck& stuck() {
  static Stuck* const shared = new Stuck;  // stuck threads may still end while the program exits
  return *shared;
}

bool refused(const std::string& key) {
  Stuck& all = stuck();
  std::lock_guard guard(all.lock);
  return all.total >= kStuckProbeLimit || all.byKey.contains(key);
}

void forget(const std::string& key) {
  Stuck& all = stuck();
  std::lock_guard guard(all.lock);
  auto entry = all.byKey.find(key);
  if (entry != all.byKey.end() && --entry->second == 0) all.byKey.erase(entry);
  --all.total;
}

void run(const std::shared_ptr<Probe>& probe, const std::string& key, std::function<void()>& work) {
  try {
    work();
  } catch (...) {  // no answer; the caller sees the probe end without one
  }
  bool abandoned = false;
  {
    std::lock_guard guard(probe->lock);
    probe->done = true;
    abandoned = probe->abandoned;
  }
  probe->ended.notify_all();
  if (abandoned) forget(key);
}

}  // namespace

namespace detail {

bool runBounded(const std::string& key, std::function<void()> work, std::chrono::milliseconds deadline) {
  if (refused(key)) return false;
  auto probe = std::make_shared<Probe>();
  try {
    std::thread([probe, key, work = std::move(work)]() mutable { run(probe, key, work); }).detach();
  } catch (const std::system_error&) {  // no thread to be had: no answer either
    return false;
  }
  std::unique_lock guard(probe->lock);
  if (probe->ended.wait_for(guard, deadline, [&] { return probe->done; })) return true;
  // Counted while the probe's lock is held, so its thread cannot end and uncount it first.
  probe->abandoned = true;
  Stuck& all = stuck();
  std::lock_guard stuckGuard(all.lock);
  ++all.byKey[key];
  ++all.total;
  return false;
}

}  // namespace detail

std::size_t stuckProbes() {
  Stuck& all = stuck();
  std::lock_guard guard(all.lock);
  return all.total;
}

}  // namespace platform
