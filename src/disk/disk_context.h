#pragma once
// What live processes and open sessions are using right now, taken once before the disk cleanup
// calls anything busy or closed, and the two folders the cleanup works under.
#include "discovery/observation.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Disk {

struct Context {
  // Working folders of scanned processes, then of open sessions' claude processes, then of open
  // sessions without an ID; duplicates kept.
  std::vector<std::string> folders;
  // Session IDs in use (the scan's placeholder for processes without one included).
  std::set<std::string> sessions;
  // Project folder names of the working folders of open sessions without an ID.
  std::set<std::string> projects;
  // Why the look it was built from failed: such a context knows nothing of what is in use, so
  // nothing may be removed on its word.
  std::optional<std::string> failure;

  bool operator==(const Context&) const = default;

  // Whether something works in path or below it; always, when the look failed. Compares the path
  // as given and its real path, so a folder reached through a symbolic link is still recognised.
  bool uses(const std::string& path) const;
};

// What the given look at the processes says is in use.
Context context(const Observation& observation);

// The user's home folder without a trailing "/" (empty when unknown); computed once.
const std::string& home();
// "/tmp/claude-<uid>", where Claude Code keeps its per-session scratch folders; computed once.
const std::string& scratchRoot();
// The scratch root when it is a real folder of ours that no one else may write to, else absent:
// nothing is searched or deleted below a folder another user could have put there.
std::optional<std::string> checkedScratchRoot();
std::optional<std::string> checkedScratchRoot(const std::string& root, std::uint32_t uid);

}  // namespace Disk
