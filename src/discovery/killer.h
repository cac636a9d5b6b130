#pragma once
// Ends processes that a scan found: SIGTERM, a grace period, SIGKILL for the survivors, then the
// helpers folded into the ended ones. A process is signalled only through a handle opened before
// checking that it still runs the command the scan saw, so a reused pid is never hit.
#include "discovery/process.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Killer {

// Blocking: about the grace plus two seconds at most, plus one ps run per process and helper
// checked. Returns the pids that outlived the grace and were sent SIGKILL, in input order.
std::vector<std::int32_t> terminate(const std::vector<Proc>& procs, double grace);

// Whether pid runs exactly this command line now, as ps prints it.
bool stillRuns(std::int32_t pid, const std::string& command);

}  // namespace Killer
