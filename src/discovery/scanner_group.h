#pragma once
// Leftover grouping with the session lookup taken from the services, so that a caller (or a test)
// with its own home folder groups against that home's transcripts.
#include "discovery/scanner.h"

#include <vector>

namespace Scanner {

std::vector<SessionGroup> group(const std::vector<Proc>& procs, const Services& services);

}  // namespace Scanner
