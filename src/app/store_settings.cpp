// The store's start, its observers, the four settings, the scan timer and the derived values.
#include "app/store.h"

#include "common/json.h"
#include "disk/disk_listing.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

constexpr std::int64_t kDefaultInterval = 30;
constexpr std::int64_t kDefaultIdleLimit = 120;
constexpr std::int64_t kMinIdleLimit = 30;
// What a hand-edited file may ask for; beyond these the products in seconds stop meaning anything.
constexpr std::int64_t kMaxInterval = 86400;      // a day
constexpr std::int64_t kMaxIdleLimit = 10080;     // a week, the largest limit the views offer
constexpr std::chrono::seconds kFirstDiskRead{15};
const char* const kDefaultPattern = "limactl";

std::string lowered(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Whether the command (already lower-cased) contains the pattern; an empty pattern never matches.
bool contains(const std::string& loweredCommand, const std::string& pattern) {
  return !pattern.empty() && loweredCommand.find(lowered(pattern)) != std::string::npos;
}

std::int64_t readInterval(std::optional<std::int64_t> stored) {
  if (!stored || *stored <= 0) return kDefaultInterval;
  return std::min(*stored, kMaxInterval);
}

std::int64_t readIdleLimit(std::optional<std::int64_t> stored) {
  if (!stored || *stored <= 0) return kDefaultIdleLimit;
  return std::clamp(*stored, kMinIdleLimit, kMaxIdleLimit);
}

std::vector<std::string> readPatterns(const std::optional<json::Value>& stored) {
  if (!stored || !stored->is_array()) return {kDefaultPattern};
  std::vector<std::string> patterns;
  for (const json::Value& pattern : *stored) {
    if (!pattern.is_string()) return {kDefaultPattern};
    patterns.push_back(pattern.get<std::string>());
  }
  return patterns;
}

}  // namespace

Store::Store(StoreServices services)
    : m_services(std::move(services)), m_self(std::make_shared<Store*>(this)) {
  if (m_services.keepCommandGroups) m_services.keepCommandGroups();
  readSettings();
  readDiskItems();
  if (m_disk.empty()) {
    m_services.scheduler.at(m_services.sleepClock() + kFirstDiskRead, [back = back()] {
      back.run([](Store& store) {
        if (!store.m_diskRead) store.refreshDisk();
      });
    });
  }
  startTimer();
  refresh();
}

Store::~Store() {
  if (m_timer) m_timer();
}

void Store::Back::post(std::function<void(Store&)> work) const {
  main([self = self, work = std::move(work)] {
    if (const std::shared_ptr<Store*> store = self.lock()) work(**store);
  });
}

void Store::Back::run(const std::function<void(Store&)>& work) const {
  if (const std::shared_ptr<Store*> store = self.lock()) work(**store);
}

Store::Back Store::back() const { return Back{m_services.executor.main, m_self}; }

int Store::observe(std::function<void()> observer) {
  m_observers.emplace(m_nextObserver, std::move(observer));
  return m_nextObserver++;
}

void Store::unobserve(int token) { m_observers.erase(token); }

void Store::willChange() {
  // A copy, so that an observer may add or remove observers while being told.
  const auto observers = m_observers;
  for (const auto& [token, observer] : observers) observer();
}

void Store::animated(const std::function<void()>& change) {
  m_listAnimated = true;
  change();
  m_listAnimated = false;
}

// Set directly: the initial values tell no observer and write nothing back.
void Store::readSettings() {
  platform::Defaults* defaults = m_services.defaults;
  if (!defaults) {
    m_protectedPatterns = {kDefaultPattern};
    return;
  }
  m_interval = readInterval(defaults->integer("refreshInterval"));
  m_idleLimitMinutes = readIdleLimit(defaults->integer("idleLimitMinutes"));
  m_endsIdleSessions = defaults->boolean("endsIdleSessions").value_or(false);
  m_protectedPatterns = readPatterns(defaults->get("protectedPatterns"));
}

void Store::readDiskItems() {
  if (!m_services.defaults) return;
  if (const std::optional<json::Value> stored = m_services.defaults->get("diskItems"))
    decodeDiskItems(*stored, m_disk);  // all or nothing: an undecodable list leaves disk empty
}

void Store::write(const std::string& key, json::Value value) {
  // Settings are best effort: a file that cannot be written leaves the value in force until exit.
  if (m_services.defaults) m_services.defaults->set(key, std::move(value));
}

void Store::setProtectedPatterns(std::vector<std::string> patterns) {
  publish(m_protectedPatterns, std::move(patterns));
  write("protectedPatterns", json::Value(m_protectedPatterns));
}

void Store::setIdleLimitMinutes(std::int64_t minutes) {
  publish(m_idleLimitMinutes, minutes);
  if (minutes < kMinIdleLimit) publish(m_idleLimitMinutes, kMinIdleLimit);
  write("idleLimitMinutes", m_idleLimitMinutes);
}

void Store::setEndsIdleSessions(bool on) {
  publish(m_endsIdleSessions, on);
  write("endsIdleSessions", on);
  if (on) refresh();
}

void Store::setInterval(std::int64_t seconds) {
  publish(m_interval, seconds);
  write("refreshInterval", seconds);
  startTimer();
}

bool Store::tourSeen() const {
  return m_services.defaults && m_services.defaults->integer("tourSeen").value_or(0) >= 1;
}

void Store::markTourSeen() {
  // Not a published value: nothing on screen shows it.
  write("tourSeen", 1);
}

void Store::startTimer() {
  if (m_timer) m_timer();
  const std::chrono::seconds period{std::clamp<std::int64_t>(m_interval, 1, kMaxInterval)};
  m_timer = m_services.scheduler.repeat(period, [back = back()] {
    back.run([](Store& store) { store.timerTick(); });
  });
}

std::int64_t Store::orphanCount() const { return static_cast<std::int64_t>(processCount(m_orphans)); }

std::uint64_t Store::orphanMemory() const { return processMemory(m_orphans); }

std::vector<Proc> Store::killableOrphans() const {
  std::vector<Proc> procs;
  for (const SessionGroup& group : m_orphans)
    for (const Proc& proc : group.procs)
      if (!isProtected(proc)) procs.push_back(proc);
  return procs;
}

std::vector<RunningSession> Store::idleSessions() const {
  // Saturated, so that no assigned limit can overflow the product.
  const std::int64_t limit = std::min(m_idleLimitMinutes, INT64_MAX / 60) * 60;
  const TimeStamp now = m_services.core.now();
  std::vector<RunningSession> idle;
  for (const RunningSession& session : m_sessions)
    if (const std::optional<std::int64_t> seconds = session.idleSeconds(now); seconds && *seconds >= limit)
      idle.push_back(session);
  return idle;
}

bool Store::isProtected(const Proc& proc) const {
  const std::string command = lowered(proc.command);
  return std::any_of(m_protectedPatterns.begin(), m_protectedPatterns.end(),
                     [&command](const std::string& pattern) { return contains(command, pattern); });
}

void Store::protect(const Proc& proc) {
  const std::string name = proc.executable();
  if (std::find(m_protectedPatterns.begin(), m_protectedPatterns.end(), name) != m_protectedPatterns.end())
    return;
  std::vector<std::string> patterns = m_protectedPatterns;
  patterns.push_back(name);
  setProtectedPatterns(std::move(patterns));
}

void Store::unprotect(const Proc& proc) {
  const std::string command = lowered(proc.command);
  std::vector<std::string> patterns;
  for (const std::string& pattern : m_protectedPatterns)
    if (!contains(command, pattern)) patterns.push_back(pattern);
  setProtectedPatterns(std::move(patterns));
}

std::vector<DiskItem> Store::disk(DiskItem::Kind kind) const {
  std::vector<DiskItem> items;
  for (const DiskItem& item : m_disk) {
    if (item.kind == kind && Disk::listed(item)) items.push_back(item);
  }
  return items;
}

std::uint64_t Store::diskRemovable() const {
  std::uint64_t bytes = 0;
  for (DiskItem::Kind kind : {DiskItem::Kind::worktree, DiskItem::Kind::scratch, DiskItem::Kind::cache})
    for (const DiskItem& item : disk(kind))
      if (item.state.kind != DiskItem::State::Case::busy) bytes += item.bytes.value_or(0);
  return bytes;
}
