#include "discovery/command_watch.h"

#include "common/json.h"
#include "discovery/command_groups.h"
#include "platform/proc_fs.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace {

constexpr double kReadmitTolerance = 3.0;       // seconds between a witness's two start times
constexpr double kKeepWithoutMembers = 60.0;    // seconds a group without members stays
constexpr std::size_t kMaxChildren = 1024;
constexpr auto kPollInterval = std::chrono::seconds(1);

double secondsSince1970() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Per process group, the lowest pid that is one of the user's processes (has an age).
std::unordered_map<std::int32_t, std::int32_t> lowestMembers(const CommandWatch::Groups& groups,
                                                            const CommandWatch::Ages& ages) {
  std::unordered_map<std::int32_t, std::int32_t> lowest;
  for (const auto& [pid, group] : groups) {
    if (!ages.count(pid)) continue;
    const auto [slot, fresh] = lowest.try_emplace(group, pid);
    if (!fresh) slot->second = std::min(slot->second, pid);
  }
  return lowest;
}

// A stored record is trusted again only when its witness provably is the same process: still in
// the same group and started at the same time (a reused pid starts later).
bool stillWitnessed(std::int32_t group, const CommandWatch::Command& record, const CommandWatch::Groups& groups,
                    const CommandWatch::Ages& ages, double now) {
  if (record.witness == 0) return false;
  const auto inGroup = groups.find(record.witness);
  const auto age = ages.find(record.witness);
  if (inGroup == groups.end() || inGroup->second != group || age == ages.end()) return false;
  return std::abs(now - static_cast<double>(age->second) - record.witnessStarted) <= kReadmitTolerance;
}

}  // namespace

CommandWatch::Services CommandWatch::system(platform::Defaults* defaults, bool keeps) {
  return Services{defaults, keeps, secondsSince1970, platform::childPids, platform::processGroup, true};
}

CommandWatch::CommandWatch(Services services) : m_services(std::move(services)) {
  if (m_services.defaults) {
    if (const auto stored = m_services.defaults->get(commandGroups::kKey)) {
      if (auto decoded = commandGroups::decode(*stored)) m_unchecked = std::move(*decoded);
    }
  }
}

CommandWatch::~CommandWatch() {
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> queue(m_queueLock);
    m_stopping = true;
  }
  m_wake.notify_one();
  m_thread.join();
}

std::optional<CommandWatch::Command> CommandWatch::command(std::int32_t group) const {
  std::lock_guard<std::mutex> guard(m_lock);
  const auto found = m_commands.find(group);
  if (found == m_commands.end()) return std::nullopt;
  return found->second;
}

std::optional<Scanner::WatchedGroup> CommandWatch::watchedGroup(std::int32_t group) const {
  const std::optional<Command> found = command(group);
  if (!found) return std::nullopt;
  return Scanner::WatchedGroup{found->session, found->claude};
}

void CommandWatch::settle(const Groups& groups, const Ages& ages) {
  const double now = m_services.now();
  const auto lowest = lowestMembers(groups, ages);
  std::optional<json::Value> stored;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& [group, record] : m_unchecked) {
      if (!m_commands.count(group) && stillWitnessed(group, record, groups, ages, now)) m_commands[group] = record;
    }
    m_unchecked.clear();
    std::erase_if(m_commands, [&](const auto& entry) {
      return !lowest.count(entry.first) && !(now - entry.second.noted < kKeepWithoutMembers);
    });
    for (auto& [group, record] : m_commands) {
      const auto member = lowest.find(group);
      if (member == lowest.end() || record.witness == member->second) continue;
      record.witness = member->second;
      record.witnessStarted = now - static_cast<double>(ages.at(member->second));
    }
    if (m_services.keeps) stored = commandGroups::encode(m_commands);
  }
  if (stored && m_services.defaults) m_services.defaults->set(commandGroups::kKey, std::move(*stored));
}

void CommandWatch::watch(const Sessions& sessions) {
  std::vector<std::int32_t> fresh;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    m_sessions = sessions;
    std::erase_if(m_sources, [&](std::int32_t pid) { return !sessions.count(pid); });
    for (const auto& entry : sessions) {
      if (m_sources.insert(entry.first).second) fresh.push_back(entry.first);
    }
  }
  {
    std::lock_guard<std::mutex> queue(m_queueLock);
    m_queued.insert(m_queued.end(), fresh.begin(), fresh.end());
    // The thread starts with the first watch, inside a look: when none can be had, that look
    // fails (std::system_error) and the next one tries again.
    if (m_services.polls && !m_thread.joinable()) m_thread = std::thread([this] { poll(); });
  }
  if (!fresh.empty()) m_wake.notify_one();
}

void CommandWatch::runQueued() {
  std::vector<std::int32_t> queued;
  {
    std::lock_guard<std::mutex> queue(m_queueLock);
    queued.swap(m_queued);
  }
  for (const std::int32_t pid : queued) note(pid);
}

void CommandWatch::noteAll() {
  std::vector<std::int32_t> watched;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    watched.assign(m_sources.begin(), m_sources.end());
  }
  for (const std::int32_t pid : watched) note(pid);
}

void CommandWatch::note(std::int32_t startedBy) {
  auto children = m_services.childPids(startedBy);
  if (children.size() > kMaxChildren) children.resize(kMaxChildren);
  // Read outside the lock: these are /proc reads, and the lock is the scan's too.
  std::vector<std::int32_t> leaders;
  for (const std::int32_t child : children) {
    if (child > 0 && m_services.processGroup(child) == child) leaders.push_back(child);
  }
  const double now = m_services.now();
  std::lock_guard<std::mutex> guard(m_lock);
  const auto session = m_sessions.find(startedBy);
  if (session == m_sessions.end()) return;
  for (const std::int32_t leader : leaders) {
    // The first session to claim a group keeps it.
    m_commands.try_emplace(leader, Command{session->second, startedBy, 0, 0, now});
  }
}

bool CommandWatch::watching() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return !m_sources.empty();
}

void CommandWatch::poll() {
  std::unique_lock<std::mutex> queue(m_queueLock);
  auto next = std::chrono::steady_clock::now() + kPollInterval;
  while (!m_stopping) {
    const auto wake = [this] { return m_stopping || !m_queued.empty(); };
    // Nothing watched: nothing to note until a watch queues its pids, which wakes the thread (a
    // watch that comes in between has queued them by the time the thread waits).
    queue.unlock();
    const bool idle = !watching();
    queue.lock();
    const bool woken = idle ? (m_wake.wait(queue, wake), true) : m_wake.wait_until(queue, next, wake);
    if (m_stopping) return;
    queue.unlock();
    if (woken) {
      runQueued();
    } else {
      noteAll();
      next = std::chrono::steady_clock::now() + kPollInterval;
    }
    queue.lock();
  }
}
