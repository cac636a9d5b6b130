#pragma once
// One look at the process table, handed along as a value: the processes that sessions started,
// the open sessions and what the disk context needs, all from the same walk, so that nothing
// that follows has to look again.
#include "discovery/process.h"
#include "discovery/running_session.h"

#include <optional>
#include <string>
#include <vector>

struct Observation {
  std::vector<Proc> procs;               // as Scanner::scan lists them
  std::vector<RunningSession> sessions;  // as Scanner::sessions lists them, in pid order
  // Working folders of the open sessions without a session ID, in session order; unreadable ones
  // are left out. Such a session is known to the disk cleanup only by its folder.
  std::vector<std::string> unnamedFolders;
  // Why the look failed (no descriptor left, the process table unreadable or cut short). A failed
  // look saw nothing: its lists are empty and must never be taken for an empty machine.
  std::optional<std::string> failure;

  bool operator==(const Observation&) const = default;
};
