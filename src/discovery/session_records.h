#pragma once
// The start-time check of the session records: a record belongs to the process that holds its pid
// now only when its "procStart" matches that process's start, as the kernel counts it (clock ticks
// since boot, as Claude Code writes it on Linux) or as ps prints it ("lstart", UTC, C locale).
#include "common/json_fwd.h"
#include "platform/process_table.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace records {

// Runs of spaces collapsed to one, outer spaces dropped (ps pads a one-digit day).
std::string collapseSpaces(std::string_view text);
// The start in ps's lstart form, in UTC: "Mon Mar  4 09:05:01 2024".
std::string startDate(std::uint64_t startTicks, const platform::ProcessClock& clock);
// The records under home of the processes with these starts (pid to start ticks) that match them.
std::map<std::int32_t, json::Value> matching(const std::map<std::int32_t, std::uint64_t>& starts,
                                             const platform::ProcessClock& clock, const std::string& home);

}  // namespace records
