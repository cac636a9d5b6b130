// Leftover grouping: one card per session and git worktree, the session that has run longest first.
#include "discovery/scanner.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace Scanner {
namespace {

using Lookup = std::function<SessionInfo::Info(const std::string& sessionID)>;

std::string groupKey(const Proc& proc) {
  std::string key = proc.sessionID;
  key += '\n';
  if (proc.worktree) key += proc.worktree->root;
  return key;
}

std::string_view worktreeName(const SessionGroup& group) {
  return group.worktree ? std::string_view(group.worktree->name) : std::string_view();
}

// Code-point order: for valid UTF-8 the byte order is exactly the order of the code points.
bool textLess(std::string_view a, std::string_view b) {
  return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                      [](char x, char y) { return static_cast<unsigned char>(x) < static_cast<unsigned char>(y); });
}

// Groups in the order their first process appears, each holding its processes in input order.
std::vector<SessionGroup> collect(const std::vector<Proc>& procs) {
  std::vector<SessionGroup> groups;
  std::unordered_map<std::string, std::size_t> indexByKey;
  for (const Proc& proc : procs) {
    std::string key = groupKey(proc);
    auto [entry, added] = indexByKey.try_emplace(key, groups.size());
    if (added) {
      SessionGroup& group = groups.emplace_back();
      group.id = std::move(key);
      group.sessionID = proc.sessionID;
      group.worktree = proc.worktree;
    }
    groups[entry->second].procs.push_back(proc);
  }
  return groups;
}

// The largest age among all processes of each session, whatever their worktree; never below 0.
std::unordered_map<std::string, std::int64_t> oldestBySession(const std::vector<Proc>& procs) {
  std::unordered_map<std::string, std::int64_t> oldest;
  for (const Proc& proc : procs) {
    std::int64_t& value = oldest.try_emplace(proc.sessionID, 0).first->second;
    value = std::max(value, proc.age);
  }
  return oldest;
}

std::vector<SessionGroup> group(const std::vector<Proc>& procs, const Lookup& lookup) {
  std::vector<SessionGroup> groups = collect(procs);
  for (SessionGroup& group : groups) {
    SessionInfo::Info info = lookup(group.sessionID);
    group.project = std::move(info.project);
    group.title = std::move(info.title);
    std::stable_sort(group.procs.begin(), group.procs.end(),
                     [](const Proc& a, const Proc& b) { return a.age > b.age; });
  }

  const auto oldest = oldestBySession(procs);
  std::stable_sort(groups.begin(), groups.end(), [&oldest](const SessionGroup& a, const SessionGroup& b) {
    std::int64_t ageA = oldest.at(a.sessionID);
    std::int64_t ageB = oldest.at(b.sessionID);
    if (ageA != ageB) return ageA > ageB;
    if (a.sessionID == b.sessionID) return textLess(worktreeName(a), worktreeName(b));
    return textLess(a.sessionID, b.sessionID);
  });
  return groups;
}

}  // namespace

std::vector<SessionGroup> group(const std::vector<Proc>& procs) {
  return group(procs, Lookup(SessionInfo::lookup));
}

std::vector<SessionGroup> group(const std::vector<Proc>& procs, const Services& services) {
  return group(procs, services.lookup);
}

}  // namespace Scanner
