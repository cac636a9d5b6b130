/*
 * Splits the text of /proc/PID/stat into fields, counting from the last ")" so that a task name
 * with spaces or parentheses cannot shift them. It also finds the children of a process by reading
 * the stat of every numeric entry in /proc and matching field 4 against the parent pid. statNumber
 * is built on statField, and childPidsByParent on statNumber.
 */
#include "platform/proc_stat.h"

#include "common/text.h"
#include "platform/files.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform {

namespace {

constexpr std::size_t kStatCap = 4096;

}  // namespace

std::optional<std::string_view> statField(std::string_view stat, int field) {
  const std::size_t open = stat.find('('), close = stat.rfind(')');
  if (field < 1 || open == std::string_view::npos || close == std::string_view::npos || close < open)
    return std::nullopt;
  // Field 1 is the pid before " (": "12 (sh) S" gives "12", since open - 1 drops the space.
  if (field == 1) return stat.substr(0, open == 0 ? 0 : open - 1);
  if (field == 2) return stat.substr(open + 1, close - open - 1);
  std::string_view rest = stat.substr(close + 1);
  // From field 3 on, fields are split at spaces or line breaks; in "12 (a b) S 1 5", field 4 is
  // "1". Asking for a field past the end gives absent.
  for (int index = 3;; ++index) {
    const std::size_t begin = rest.find_first_not_of(" \n");
    if (begin == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(begin);
    const std::size_t end = std::min(rest.find_first_of(" \n"), rest.size());
    if (index == field) return rest.substr(0, end);
    rest.remove_prefix(end);
  }
}

std::optional<std::uint64_t> statNumber(std::string_view stat, int field) {
  const auto text = statField(stat, field);
  return text ? readNumber<std::uint64_t>(*text) : std::nullopt;
}

std::vector<std::int32_t> childPidsByParent(std::int32_t pid, std::size_t limit) {
  std::vector<std::int32_t> children;
  if (pid <= 0) return children;
  std::error_code error;
  for (std::filesystem::directory_iterator entry("/proc", error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    const auto candidate = readNumber<std::int32_t>(name);
    // Entries of /proc whose names are not numbers are not processes and are skipped.
    if (!candidate) continue;
    // A process that exits while we look is simply not counted.
    const auto stat = readSmallFile("/proc/" + name + "/stat", kStatCap);
    // pid is positive here, so casting it to unsigned keeps its value for the comparison.
    if (!stat || statNumber(*stat, 4) != static_cast<std::uint64_t>(pid)) continue;
    children.push_back(*candidate);
    if (children.size() >= limit) break;
  }
  return children;
}

}  // namespace platform
