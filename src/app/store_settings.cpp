// The store's settings: the four the views change, read once at start and written at each
// assignment, the protection that the patterns give and the changes of them that a process row
// offers, and the mark of the seen tour.
#include "app/store.h"
#include "app/store_services.h"

#include "common/json.h"
#include "platform/defaults.h"

#include <algorithm>
#include <chrono>
#include <cstdint>

namespace {

constexpr std::int64_t kDefaultInterval = 30;
constexpr std::int64_t kDefaultIdleLimit = 120;
constexpr std::int64_t kMinIdleLimit = 30;
// What a hand-edited file may ask for; beyond this the products in seconds stop meaning anything.
constexpr std::int64_t kMaxIdleLimit = 10080;     // a week, the largest limit the views offer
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
  return std::min(*stored, Store::kMaxInterval);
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

// Set directly: the initial values tell no observer and write nothing back.
void Store::readSettings() {
  platform::Defaults* defaults = m_services->defaults;
  if (!defaults) {
    m_protectedPatterns = {kDefaultPattern};
    return;
  }
  m_interval = readInterval(defaults->integer("refreshInterval"));
  m_idleLimitMinutes = readIdleLimit(defaults->integer("idleLimitMinutes"));
  m_endsIdleSessions = defaults->boolean("endsIdleSessions").value_or(false);
  m_protectedPatterns = readPatterns(defaults->get("protectedPatterns"));
}

void Store::write(const std::string& key, json::Value value) {
  // Settings are best effort: a file that cannot be written leaves the value in force until exit.
  if (m_services->defaults) m_services->defaults->set(key, std::move(value));
}

void Store::setProtectedPatterns(std::vector<std::string> patterns) {
  publish(m_protectedPatterns, std::move(patterns));
  write("protectedPatterns", json::Value(m_protectedPatterns));
}

void Store::setIdleLimitMinutes(std::int64_t minutes) {
  // A limit below the least is never in force, not even for the observers of its assignment.
  publish(m_idleLimitMinutes, std::max(minutes, kMinIdleLimit));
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
  return m_services->defaults && m_services->defaults->integer("tourSeen").value_or(0) >= 1;
}

void Store::markTourSeen() {
  // Not a published value: nothing on screen shows it.
  write("tourSeen", 1);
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
