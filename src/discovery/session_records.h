#pragma once
// The start-time check of the session records: a record belongs to the process that holds its pid
// now only when its "procStart" matches that process's start, as ps prints it ("lstart", UTC, C
// locale) or as the kernel counts it (clock ticks since boot, as Claude Code writes it on Linux).
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace records {

// Runs of spaces collapsed to one, outer spaces dropped (ps pads a one-digit day).
std::string collapseSpaces(std::string_view text);
// The collapsed start time of each pid in the output of ps -o pid=,lstart=.
std::map<std::int32_t, std::string> startTimes(std::string_view output);

}  // namespace records
