#include "platform/bounded_probe.h"

#include "common/shortage.h"

#include "platform/files.h"
#include "platform/mount_points.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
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
  std::exception_ptr shortage;  // what ran out while the work ran, for the caller to throw on
  std::string mount;  // of the probed path, once abandoned
};

// The abandoned probes still running, by key and by mount point.
struct Stuck {
  std::mutex lock;
  std::map<std::string, std::size_t> byKey;
  std::map<std::string, std::size_t> byMount;
  std::size_t total = 0;
};

constexpr std::size_t kMountTableCap = 16 * 1024 * 1024;

Stuck& stuck() {
  static Stuck* const shared = new Stuck;  // stuck threads may still end while the program exits
  return *shared;
}

// The path that key names: its text from the first "/" to the end of that line; empty when none.
std::string_view probedPath(std::string_view key) {
  const std::size_t slash = key.find('/');
  if (slash == std::string_view::npos) return {};
  key.remove_prefix(slash);
  return key.substr(0, key.find('\n'));
}

// The mount point that holds the key's path, by text; "/" when the table cannot be read. The
// table is the calling thread's: the one whose probes reach that path.
std::string mountOf(const std::string& key) {
  const std::optional<std::string> table = readSmallFile("/proc/thread-self/mountinfo", kMountTableCap);
  return mountPointIn(table.value_or(""), std::string(probedPath(key)));
}

bool refused(const std::string& key) {
  Stuck& all = stuck();
  {
    std::lock_guard guard(all.lock);
    if (all.byKey.contains(key)) return true;
    // The mount table is read only while some mount has used up its budget.
    const auto full = [](const auto& mount) { return mount.second >= kStuckProbeLimit; };
    if (std::none_of(all.byMount.begin(), all.byMount.end(), full)) return false;
  }
  const std::string mount = mountOf(key);
  std::lock_guard guard(all.lock);
  auto entry = all.byMount.find(mount);
  return entry != all.byMount.end() && entry->second >= kStuckProbeLimit;
}

void count(const std::string& key, const std::string& mount) {
  Stuck& all = stuck();
  std::lock_guard guard(all.lock);
  ++all.byKey[key];
  ++all.byMount[mount];
  ++all.total;
}

void uncount(std::map<std::string, std::size_t>& counts, const std::string& name) {
  auto entry = counts.find(name);
  if (entry != counts.end() && --entry->second == 0) counts.erase(entry);
}

void forget(const std::string& key, const std::string& mount) {
  Stuck& all = stuck();
  std::lock_guard guard(all.lock);
  uncount(all.byKey, key);
  uncount(all.byMount, mount);
  --all.total;
}

void run(const std::shared_ptr<Probe>& probe, const std::string& key, std::function<void()>& work) {
  std::exception_ptr shortage;
  try {
    work();
  } catch (const std::bad_alloc&) {
    shortage = std::current_exception();
  } catch (const std::system_error&) {
    shortage = std::current_exception();
  } catch (const Shortage&) {
    shortage = std::current_exception();
  } catch (...) {  // no answer; the caller sees the probe end without one
  }
  bool abandoned = false;
  std::string mount;
  {
    std::lock_guard guard(probe->lock);
    probe->done = true;
    probe->shortage = shortage;
    abandoned = probe->abandoned;
    mount = probe->mount;
  }
  probe->ended.notify_all();
  if (abandoned) forget(key, mount);
}

}  // namespace

namespace detail {

bool runBounded(const std::string& key, std::function<void()> work, std::chrono::milliseconds deadline) {
  if (refused(key)) return false;
  auto probe = std::make_shared<Probe>();
  // Without a thread there is no probe: that is no answer in time but a shortage, which the
  // std::system_error carries on to the caller.
  std::thread([probe, key, work = std::move(work)]() mutable { run(probe, key, work); }).detach();
  std::unique_lock guard(probe->lock);
  if (probe->ended.wait_for(guard, deadline, [&] { return probe->done; })) {
    if (probe->shortage) std::rethrow_exception(probe->shortage);
    return true;
  }
  // Counted while the probe's lock is held, so its thread cannot end and uncount it first.
  probe->abandoned = true;
  probe->mount = mountOf(key);
  count(key, probe->mount);
  return false;
}

}  // namespace detail

std::size_t stuckProbes() {
  Stuck& all = stuck();
  std::lock_guard guard(all.lock);
  return all.total;
}

}  // namespace platform
