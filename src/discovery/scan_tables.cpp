// The process table as one pass over /proc gives it, and the walks up its parent links.
#include "discovery/scan_tables.h"

#include "common/path_text.h"
#include "common/text.h"
#include "common/utf8.h"
#include "discovery/environment_markers.h"
#include "discovery/process_memo.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace scanning {

std::string shownName(const platform::ProcessRow& row) {
  return std::string(trimHorizontalSpace(controlsAsQuestionMarks(row.name)));
}

std::string shownCommand(std::string_view arguments, std::string_view name, char state) {
  if (arguments.empty())
    return std::string(trimHorizontalSpace("[" + controlsAsQuestionMarks(name) + "]" + (state == 'Z' ? " <defunct>" : "")));
  std::string joined(arguments.substr(0, arguments.find_last_not_of('\0') + 1));
  if (joined.empty()) return "?";  // nothing but NULs
  for (char& c : joined)
    if (c == '\0' || c == '\n') c = ' ';
  return std::string(trimHorizontalSpace(controlsAsQuestionMarks(joined)));
}

std::string shownCommand(const platform::ProcessRow& row) {
  return shownCommand(row.commandLine ? std::string_view(*row.commandLine) : std::string_view(), row.name, row.state);
}

std::int64_t secondsSince(std::uint64_t startTicks, const platform::ProcessClock& clock) {
  const double started = static_cast<double>(startTicks) / static_cast<double>(clock.ticksPerSecond);
  return clock.uptime > started ? static_cast<std::int64_t>(std::floor(clock.uptime - started)) : 0;
}

bool isNamedClaude(const platform::ProcessRow& row) {
  // Most names are no claude at all: only those that hold the word are shown as a listing would.
  return row.name.find("claude") != std::string::npos && lastPathComponent(shownName(row)) == "claude";
}

Proc::Markers markersOf(std::string_view environment) {
  Proc::Markers said;
  said.hidden = environment.find_first_not_of(std::string_view("\0 \n", 3)) == std::string_view::npos;
  said.claudeCode = markers::hasClaudeCode(environment);
  if (!said.claudeCode) return said;
  said.session = markers::sessionID(environment);
  if (auto digits = markers::claudePid(environment)) said.claudePid = Scanner::processID(*digits);
  return said;
}

Marks marksOf(std::int32_t pid, std::string_view environment) {
  Marks marks;
  static_cast<Proc::Markers&>(marks) = markersOf(environment);
  marks.pid = pid;
  return marks;
}

namespace {

// The tables of the rows; where they may, the texts of the rows move into them.
template <class Rows>
Tables tablesOf(Rows& rows, const platform::ProcessClock& clock) {
  Tables tables;
  tables.clock = clock;
  const std::size_t users = static_cast<std::size_t>(
      std::count_if(rows.begin(), rows.end(), [](const platform::ProcessRow& row) { return row.users; }));
  tables.executableNames.reserve(rows.size());
  tables.parents.reserve(rows.size());
  tables.processGroups.reserve(rows.size());
  tables.ages.reserve(users);
  tables.commandLines.reserve(users);
  tables.startTicks.reserve(users);
  tables.outputs.reserve(users);
  for (auto& row : rows) {
    tables.executableNames.emplace(row.pid, lastPathComponent(shownName(row)));
    tables.parents.emplace(row.pid, row.parent);
    tables.processGroups.emplace(row.pid, row.group);
    if (row.zombie()) tables.zombies.insert(row.pid);
    if (!row.users) continue;
    tables.ages.emplace(row.pid, secondsSince(row.startTicks, clock));
    tables.commandLines.emplace(row.pid, row.commandLine ? shownCommand(row) : std::string());
    tables.startTicks.emplace(row.pid, row.startTicks);
    if (row.outputs) tables.outputs.emplace(row.pid, std::move(*row.outputs));
  }
  return tables;
}

}  // namespace

Tables tablesFrom(const platform::ProcessTable& table) { return tablesOf(table.rows, table.clock); }

namespace {

// What a pass hands over as it goes: the marks of the environments, read or recalled.
struct Handed {
  std::vector<Marks> marks;
};

platform::TableRequest tableRequest(const Scanner::Services& services, Handed& handed) {
  platform::TableRequest request;
  request.userId = services.userId;
  // Ours are never attributed: our process, its children, and the front process that waits for it.
  // What a program's environment said is read again only once it may have changed: until then,
  // later looks recall its marks.
  request.wantsEnvironment = [&handed, own = services.ownPid, front = services.frontPid,
                              memo = services.memo.get()](const platform::ProcessRow& row) {
    const bool ours = row.pid == own || row.parent == own || (front > 0 && row.pid == front);
    if (ours || row.zombie() || isNamedClaude(row)) return false;
    std::optional<Marks> seen = memo ? memo->recall(row) : std::nullopt;
    if (!seen) return true;
    handed.marks.push_back(std::move(*seen));
    return false;
  };
  request.environment = [&handed](const platform::ProcessRow& row, std::string_view environment) {
    handed.marks.push_back(marksOf(row.pid, environment));
  };
  const auto marked = [&handed](const platform::ProcessRow& row) -> std::optional<bool> {
    if (handed.marks.empty() || handed.marks.back().pid != row.pid) return std::nullopt;
    return handed.marks.back().claudeCode;
  };
  // The command lines that will be shown: the marked processes' (the rest are read once attributed)
  // and the claude processes' for the open sessions.
  request.wantsCommandLine = [marked](const platform::ProcessRow& row) {
    return marked(row).value_or(false) || isNamedClaude(row);
  };
  // The output-file fallback looks at the processes that the environment did not attribute. Where
  // they write changes without a new program: it is read at every look.
  request.wantsOutputs = [marked](const platform::ProcessRow& row) { return marked(row) == false; };
  // What the last look read of a pid is most likely what this one wants.
  if (services.memo) request.prefetch = [memo = services.memo.get()](std::int32_t pid) { return memo->expected(pid); };
  return request;
}

}  // namespace

Reading readTable(const Scanner::Services& services) {
  Handed handed;
  platform::ProcessTable table = services.processes.table(tableRequest(services, handed));
  if (table.failure) return Reading{{}, {}, table.failure};
  Tables tables = tablesOf(table.rows, table.clock);
  std::vector<Marks>& marks = handed.marks;
  // A process that ended after its environment was read has no row: nothing of it is listed.
  std::erase_if(marks, [&tables](const Marks& mark) { return !tables.ages.contains(mark.pid); });
  std::sort(marks.begin(), marks.end(), [](const Marks& a, const Marks& b) { return a.pid < b.pid; });
  if (services.memo) services.memo->keep(marks, table);
  return Reading{std::move(tables), std::move(marks), std::nullopt};
}

void readCommandLines(const Scanner::Services& services, Tables& tables, Attribution& attribution) {
  std::vector<std::int32_t> claudes;
  for (std::int32_t pid : attribution.found) {
    const auto ticks = tables.startTicks.find(pid);
    if (ticks == tables.startTicks.end() || !tables.commandLines[pid].empty()) continue;
    const std::optional<platform::ProcessRow> row = services.processes.processRow(pid);
    const bool same = row && row->startTicks == ticks->second;
    // The pass read it between its fork and its exec: a claude process is never a leftover.
    if (same && isNamedClaude(*row) && !row->zombie()) claudes.push_back(pid);
    // "?" once it ended since the table was read, or its pid went to another process.
    tables.commandLines[pid] = same ? shownCommand(*row) : "?";
  }
  for (std::int32_t pid : claudes) attribution.forget(pid);
}

std::unordered_map<std::int32_t, std::int64_t> runningAges(const Tables& tables) {
  std::unordered_map<std::int32_t, std::int64_t> ages = tables.ages;
  for (std::int32_t pid : tables.zombies) ages.erase(pid);
  return ages;
}

const std::int32_t* Tables::parent(std::int32_t pid) const {
  auto it = parents.find(pid);
  return it == parents.end() ? nullptr : &it->second;
}

bool Tables::namedClaude(std::int32_t pid) const {
  auto it = executableNames.find(pid);
  return it != executableNames.end() && it->second == "claude";
}

bool Tables::isClaude(std::int32_t pid) const { return namedClaude(pid) && !zombies.contains(pid); }

bool Tables::hasClaudeAncestor(std::int32_t pid) const {
  if (pid < 2) return false;
  std::unordered_set<std::int32_t> visited;
  for (std::int32_t current = pid;;) {
    const std::int32_t* up = parent(current);
    if (!up || !visited.insert(current).second) return false;
    if (isClaude(*up)) return true;
    if (*up <= 1) return false;
    current = *up;
  }
}

bool Attribution::attribute(std::int32_t pid, Owner owner) {
  if (!owners.emplace(pid, std::move(owner)).second) return false;
  found.push_back(pid);
  return true;
}

void Attribution::forget(std::int32_t pid) {
  if (owners.erase(pid) == 0) return;
  std::erase(found, pid);
  envFound.erase(pid);
}

}  // namespace scanning

namespace Scanner {

std::optional<std::int32_t> processID(std::string_view text) { return readNumber<std::int32_t>(text); }

}  // namespace Scanner
