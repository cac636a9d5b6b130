#pragma once
// What live processes and open sessions are using right now, taken once before the disk cleanup
// calls anything busy or closed, and the two folders the cleanup works under.
#include "discovery/process.h"
#include "discovery/running_session.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Scanner {
struct Services;
}

namespace Disk {

struct Context {
  // Working folders of scanned processes, then of open sessions' claude processes, then of open
  // sessions without an ID; duplicates kept.
  std::vector<std::string> folders;
  // Session IDs in use (the scan's placeholder for processes without one included).
  std::set<std::string> sessions;
  // Project folder names of the working folders of open sessions without an ID.
  std::set<std::string> projects;

  bool operator==(const Context&) const = default;

  // Whether something works in path or below it. Compares the path as given and its real path, so
  // a folder reached through a symbolic link is still recognised.
  bool uses(const std::string& path) const;
};

// Where context() gets its facts from, so tests can hand it a made-up process table.
struct ContextSources {
  std::function<std::vector<Proc>()> scan;
  std::function<std::vector<RunningSession>(const std::vector<Proc>&)> sessions;
  std::function<std::string(std::int32_t pid)> workingFolder;  // empty on error
};

// One process scan, its open sessions and the working folders of sessions without an ID.
Context context();
// The same on the given system, reading its process table once.
Context context(const Scanner::Services& services);
Context context(const ContextSources& sources);

// The user's home folder without a trailing "/" (empty when unknown); computed once.
const std::string& home();
// "/tmp/claude-<uid>", where Claude Code keeps its per-session scratch folders; computed once.
const std::string& scratchRoot();
// The scratch root when it is a real folder of ours that no one else may write to, else absent:
// nothing is searched or deleted below a folder another user could have put there.
std::optional<std::string> checkedScratchRoot();
std::optional<std::string> checkedScratchRoot(const std::string& root, std::uint32_t uid);

}  // namespace Disk
