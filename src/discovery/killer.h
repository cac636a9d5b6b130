#pragma once
// Ends processes that a scan found: SIGTERM, a grace period, SIGKILL for the survivors, then the
// helpers folded into the ended ones. A process is signalled only through a handle opened before
// checking that it is still the one the scan saw (its start time, its command and what its
// environment says), so a reused pid is never hit, nor a process that has since become another
// session's.
#include "discovery/process.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Killer {

// What one terminate call did, each list in input order.
struct Outcome {
  // Still the processes the scan saw, and sent SIGTERM: only these can have been killed. One
  // already gone, whose pid another process holds now, or whose markers say something else now,
  // is not among them.
  std::vector<std::int32_t> signalled;
  std::vector<std::int32_t> forced;  // of those, the ones that outlived the grace and got SIGKILL
  bool operator==(const Outcome&) const = default;
};

// Blocking: about the grace plus two seconds at most.
Outcome terminate(const std::vector<Proc>& procs, double grace);

// Whether pid is still the process that started at startTicks and runs exactly this command line
// (as the scan shows it). An unknown start time is never taken for a match.
bool stillRuns(std::int32_t pid, std::optional<std::uint64_t> startTicks, const std::string& command);

// Whether the process is still there: alive, no zombie, and not a later one that took its pid
// (compared by start time when the scan knew it).
bool stillThere(const Proc& proc);

}  // namespace Killer
