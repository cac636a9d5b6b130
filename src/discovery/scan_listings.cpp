// The process table as ps lists it, and the walks up its parent links.
#include "common/path_text.h"
#include "common/text.h"
#include "discovery/scan_tables.h"

#include <unordered_set>

namespace scanning {

// Comma-joined decimals: {12, 34} gives "12,34"; no pids give "".
std::string joinedPids(const std::vector<std::int32_t>& pids) {
  std::string text;
  for (std::int32_t pid : pids) {
    if (!text.empty()) text += ',';
    text += decimal(pid);
  }
  return text;
}

std::vector<std::string_view> lines(std::string_view text) {
  std::vector<std::string_view> result;
  while (!text.empty()) {
    // A "\r\n" ending splits twice; the empty piece between is dropped below.
    std::size_t end = text.find_first_of("\r\n");
    std::string_view line = text.substr(0, end);
    if (!line.empty()) result.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return result;
}

// Each row is pid, parent, group, then the executable as the rest of the line. Rows with an
// unreadable ID are skipped, a later row for the same pid overwrites, and the count is of rows
// taken.
std::size_t readProcessTable(std::string_view output, Tables& tables) {
  std::size_t rows = 0;
  for (std::string_view line : lines(output)) {
    auto columns = Scanner::fields(line, 4);
    if (!columns) continue;
    auto pid = Scanner::processID((*columns)[0]);
    auto parent = Scanner::processID((*columns)[1]);
    auto group = Scanner::processID((*columns)[2]);
    if (!pid || !parent || !group) continue;
    const std::string& name = (*columns)[3];
    tables.executableNames[*pid] = lastPathComponent(name);
    tables.executablePaths[*pid] = name;
    tables.parents[*pid] = *parent;
    tables.processGroups[*pid] = *group;
    ++rows;
  }
  return rows;
}

// Each row is pid, elapsed time, then the command as the rest of the line.
std::size_t readUserProcesses(std::string_view output, Tables& tables) {
  std::size_t rows = 0;
  for (std::string_view line : lines(output)) {
    auto columns = Scanner::fields(line, 3);
    if (!columns) continue;
    auto pid = Scanner::processID((*columns)[0]);
    if (!pid) continue;
    tables.ages[*pid] = Scanner::seconds((*columns)[1]);
    tables.commandLines[*pid] = std::move((*columns)[2]);
    ++rows;
  }
  return rows;
}

const std::int32_t* Tables::parent(std::int32_t pid) const {
  auto it = parents.find(pid);
  return it == parents.end() ? nullptr : &it->second;
}

bool Tables::namedClaude(std::int32_t pid) const {
  auto it = executableNames.find(pid);
  return it != executableNames.end() && it->second == "claude";
}

// A zombie named claude does not count as a claude process.
bool Tables::isClaude(std::int32_t pid) const { return namedClaude(pid) && !zombies.contains(pid); }

void noteZombies(const std::vector<std::int32_t>& pids, const Scanner::Services& services, Tables& tables) {
  // With no state service, no zombies are recorded.
  if (!services.state) return;
  for (std::int32_t pid : pids) {
    auto state = services.state(pid);
    if (state && state->zombie()) tables.zombies.insert(pid);
  }
}

std::vector<std::int32_t> namedClaudes(const Tables& tables) {
  std::vector<std::int32_t> result;
  for (const auto& [pid, name] : tables.executableNames)
    if (name == "claude") result.push_back(pid);
  return result;
}

std::unordered_map<std::int32_t, std::int64_t> runningAges(const Tables& tables) {
  std::unordered_map<std::int32_t, std::int64_t> ages = tables.ages;
  for (std::int32_t pid : tables.zombies) ages.erase(pid);
  return ages;
}

bool Tables::hasClaudeAncestor(std::int32_t pid) const {
  // Pids 0 and 1 never have a claude ancestor.
  if (pid < 2) return false;
  std::unordered_set<std::int32_t> visited;
  for (std::int32_t current = pid;;) {
    const std::int32_t* up = parent(current);
    // The visited set ends the walk on a parent loop; a pid with no parent entry ends it too.
    if (!up || !visited.insert(current).second) return false;
    if (isClaude(*up)) return true;
    // pid 1 or below is tested as a claude before the walk stops there.
    if (*up <= 1) return false;
    current = *up;
  }
}

bool Attribution::attribute(std::int32_t pid, Owner owner) {
  // The first owner wins: a repeat returns false and leaves found unchanged, so found holds each
  // pid once, in attribution order.
  if (!owners.emplace(pid, std::move(owner)).second) return false;
  found.push_back(pid);
  return true;
}

}  // namespace scanning
