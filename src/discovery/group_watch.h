#pragma once
// The process-group watcher as the scan sees it: what it is told of each look, and what it
// remembers of a command group. Abstract, so that the scan's tests hand in a made-up watcher.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>

namespace Scanner {

// A command group's session and the claude process that started it.
struct WatchedGroup {
  std::string session;
  std::int32_t claude = 0;
};

class GroupWatch {
 public:
  using Groups = std::unordered_map<std::int32_t, std::int32_t>;  // pid -> process group
  using Ages = std::unordered_map<std::int32_t, std::int64_t>;    // pid -> whole seconds
  using Sessions = std::map<std::int32_t, std::string>;           // claude pid -> session ID

  virtual ~GroupWatch() = default;
  // Once per look that read the whole table, before watch: every process's group, and the ages
  // of the user's running processes.
  virtual void settle(const Groups& groups, const Ages& ages) = 0;
  // Once per such look: the user's claude processes that have a session ID, own or inherited.
  virtual void watch(const Sessions& sessions) = 0;
  // The command group in force under a process-group ID; absent when none is.
  virtual std::optional<WatchedGroup> watchedGroup(std::int32_t group) const = 0;
};

}  // namespace Scanner
