/*
 * Converts the watcher's records to and from one flat JSON array that alternates group IDs and
 * command objects. encode goes through a std::map so pairs come out in ascending group ID, and
 * gives nothing when any time is not finite. decode demands an even-length array and reads each
 * pair with int32Of and commandOf, so a single malformed pair rejects the whole value. Both group
 * IDs and pids must fit in a signed 32-bit integer.
 */
#include "discovery/command_groups.h"

#include "common/json.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>

namespace commandGroups {

namespace {

std::optional<std::int32_t> int32Of(const json::Value& value) {
  // Unsigned values are checked on their own since they may exceed int64; for example 4294967295
  // is above 2147483647 and gives nothing.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return std::nullopt;
    return static_cast<std::int32_t>(number);
  }
  // A float such as 5.0 fails this test, so only JSON integers are taken as IDs.
  if (!value.is_number_integer()) return std::nullopt;
  const auto number = value.get<std::int64_t>();
  if (number < std::numeric_limits<std::int32_t>::min() || number > std::numeric_limits<std::int32_t>::max())
    return std::nullopt;
  return static_cast<std::int32_t>(number);
}

// Integers and floats are both accepted and read as double.
std::optional<double> numberOf(const json::Value& value) {
  if (!value.is_number()) return std::nullopt;
  return value.get<double>();
}

// Null when the key is missing; commandOf calls it only after checking that the value is an
// object.
const json::Value* member(const json::Value& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<CommandWatch::Command> commandOf(const json::Value& value) {
  if (!value.is_object()) return std::nullopt;
  const json::Value* session = member(value, "session");
  const json::Value* claude = member(value, "claude");
  const json::Value* witness = member(value, "witness");
  const json::Value* witnessStarted = member(value, "witnessStarted");
  const json::Value* noted = member(value, "noted");
  // Every one of the five keys must be present and the session must be a string; extra keys are
  // ignored.
  if (!session || !claude || !witness || !witnessStarted || !noted || !session->is_string()) return std::nullopt;
  CommandWatch::Command command;
  command.session = session->get<std::string>();
  const auto claudePid = int32Of(*claude);
  const auto witnessPid = int32Of(*witness);
  const auto started = numberOf(*witnessStarted);
  const auto notedAt = numberOf(*noted);
  if (!claudePid || !witnessPid || !started || !notedAt) return std::nullopt;
  command.claude = *claudePid;
  command.witness = *witnessPid;
  command.witnessStarted = *started;
  command.noted = *notedAt;
  return command;
}

}  // namespace

std::optional<json::Value> encode(const CommandWatch::Commands& commands) {
  // By group ID: equal records always encode to equal text, so an unchanged set is seen as such
  // and not written again.
  const std::map<std::int32_t, CommandWatch::Command> ordered(commands.begin(), commands.end());
  json::Value pairs = json::Value::array();
  for (const auto& [group, command] : ordered) {
    // One non-finite time discards the whole encoding, not just that record.
    if (!std::isfinite(command.witnessStarted) || !std::isfinite(command.noted)) return std::nullopt;
    pairs.push_back(group);
    pairs.push_back(json::Value{{"session", command.session},
                                {"claude", command.claude},
                                {"witness", command.witness},
                                {"witnessStarted", command.witnessStarted},
                                {"noted", command.noted}});
  }
  return pairs;
}

std::optional<CommandWatch::Commands> decode(const json::Value& value) {
  // An odd length would leave a group ID with no command object after it.
  if (!value.is_array() || value.size() % 2 != 0) return std::nullopt;
  CommandWatch::Commands commands;
  for (std::size_t i = 0; i < value.size(); i += 2) {
    const auto group = int32Of(value[i]);
    const auto command = commandOf(value[i + 1]);
    // Any bad pair rejects the whole array, so a partly valid set is never taken.
    if (!group || !command) return std::nullopt;
    commands[*group] = *command;  // a repeated group: the later pair wins
  }
  return commands;
}

}  // namespace commandGroups
