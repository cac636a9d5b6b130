// Leftover grouping: one card per session and git worktree, the session that has run longest first.
#include "discovery/scanner.h"

#include <algorithm>
#include <functional>
#include <string_view>
#include <unordered_map>

namespace Scanner {
namespace {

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

// A session's oldest process: the largest age, never below 0, and of equal ages the lowest pid.
struct Oldest {
  std::int64_t age = 0;
  std::int32_t pid = 0;
};

// Ages are whole seconds, so two processes started within a second of each other are equally old
// in one scan and a second apart in the next. Of equal ages the lower pid, which started first,
// goes first: the order then agrees with the ages whichever way a scan rounds them, and never
// swaps between refreshes.
bool startedFirst(std::int64_t ageA, std::int32_t pidA, std::int64_t ageB, std::int32_t pidB) {
  if (ageA != ageB) return ageA > ageB;
  return pidA < pidB;
}

std::unordered_map<std::string, Oldest> oldestBySession(const std::vector<Proc>& procs) {
  std::unordered_map<std::string, Oldest> oldest;
  for (const Proc& proc : procs) {
    const std::int64_t age = std::max<std::int64_t>(proc.age, 0);
    auto [entry, added] = oldest.try_emplace(proc.sessionID, Oldest{age, proc.pid});
    if (!added && startedFirst(age, proc.pid, entry->second.age, entry->second.pid)) entry->second = {age, proc.pid};
  }
  return oldest;
}

std::string_view worktreeRoot(const SessionGroup& group) {
  return group.worktree ? std::string_view(group.worktree->root) : std::string_view();
}

}  // namespace

std::vector<SessionGroup> group(const std::vector<Proc>& procs, SessionInfo::Transcripts& transcripts) {
  std::vector<SessionGroup> groups = collect(procs);
  std::vector<std::string> sessionIDs;
  for (const SessionGroup& group : groups)
    if (std::find(sessionIDs.begin(), sessionIDs.end(), group.sessionID) == sessionIDs.end())
      sessionIDs.push_back(group.sessionID);
  SessionInfo::Infos infos;
  if (!sessionIDs.empty()) infos = transcripts.lookup(sessionIDs);
  for (SessionGroup& group : groups) {
    // A session with several worktrees has several groups: each gets a copy.
    const SessionInfo::Info& info = infos[group.sessionID];
    group.project = info.project;
    group.title = info.title;
    std::sort(group.procs.begin(), group.procs.end(),
              [](const Proc& a, const Proc& b) { return startedFirst(a.age, a.pid, b.age, b.pid); });
  }

  const auto oldest = oldestBySession(procs);
  std::sort(groups.begin(), groups.end(), [&oldest](const SessionGroup& a, const SessionGroup& b) {
    if (a.sessionID == b.sessionID) {
      if (worktreeName(a) != worktreeName(b)) return textLess(worktreeName(a), worktreeName(b));
      return textLess(worktreeRoot(a), worktreeRoot(b));
    }
    const Oldest& first = oldest.at(a.sessionID);
    const Oldest& second = oldest.at(b.sessionID);
    if (first.age != second.age || first.pid != second.pid)
      return startedFirst(first.age, first.pid, second.age, second.pid);
    return textLess(a.sessionID, b.sessionID);
  });
  return groups;
}

}  // namespace Scanner
