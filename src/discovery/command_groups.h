#pragma once
// The stored form of the watcher's records under "commandGroups": one JSON array that alternates
// process-group IDs and command objects, because the records are keyed by integers.
#include "common/json_fwd.h"
#include "discovery/command_watch.h"

#include <optional>

namespace commandGroups {

inline constexpr const char* kKey = "commandGroups";

// Absent when a time is not a finite number, which JSON cannot hold.
std::optional<json::Value> encode(const CommandWatch::Commands& commands);
// Absent when the value has any other shape; nothing of it is taken then.
std::optional<CommandWatch::Commands> decode(const json::Value& value);

}  // namespace commandGroups
