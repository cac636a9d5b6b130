/*
 * Answers the scan's process reads from the rows in `processes`. table() runs each row through
 * row(), which builds the stat fields with stat() and then fills in the environment, command line
 * and outputs only when the request's callbacks ask for them. The single-pid readers look rows up
 * through find() instead. A row flagged late is left out of the pass but still found by pid. A row
 * flagged ends is read by the pass up to its environment, yields no row, and is invisible to every
 * pid reader. Each read appends to a counter or pid list, so tests can check which reads happened
 * and in what order.
 */
#include "fakes/fake_processes.h"

#include <algorithm>

namespace {

// The kernel's form: each entry ended by NUL.
std::string entries(const std::string& blankSeparated) {
  // Each blank becomes a NUL, and one more NUL closes the last entry: "A=1 B=2" becomes
  // "A=1\0B=2\0".
  std::string text = blankSeparated;
  std::replace(text.begin(), text.end(), ' ', '\0');
  return text + '\0';
}

}  // namespace

std::string FakeProcesses::arguments(const FakeProcess& p) {
  // A zombie's command line reads empty. Otherwise the command, or the task name when no command
  // is set, is returned unsplit with one closing NUL, so a command with blanks stays one argument.
  return p.defunct ? std::string() : (p.command.empty() ? p.name : p.command) + '\0';
}

const FakeProcess* FakeProcesses::find(std::int32_t pid) const {
  for (const FakeProcess& process : processes)
    if (process.pid == pid) return process.ends ? nullptr : &process;
  return nullptr;
}

std::uint64_t FakeProcesses::startTicks(const FakeProcess& p) {
  // A set tick count wins. Otherwise the start is uptime minus age, in ticks: with the default 60
  // seconds, (1,000,000 − 60) × 100 = 99,994,000.
  return p.ticks.value_or(static_cast<std::uint64_t>((kClock.uptime - static_cast<double>(p.seconds)) *
                                                     static_cast<double>(kClock.ticksPerSecond)));
}

platform::ProcessRow FakeProcesses::stat(const FakeProcess& p, const std::string& name) {
  platform::ProcessRow row;
  row.pid = p.pid;
  row.parent = p.ppid;
  // A pgid of 0 puts the process in a group of its own, numbered by its pid.
  row.group = p.pgid ? p.pgid : p.pid;
  row.name = name;
  row.state = p.defunct ? 'Z' : 'S';
  row.startTicks = startTicks(p);
  row.faults = p.faults;
  // The span is given only when an address is set, an environment exists and the process is not a
  // zombie. Its end counts one extra byte for the closing NUL that entries() adds.
  if (p.environmentAt != 0 && p.environment && !p.defunct) {
    row.environmentStart = p.environmentAt;
    row.environmentEnd = p.environmentAt + (p.environment ? p.environment->size() + 1 : 0);
  }
  return row;
}

std::optional<platform::ProcessRow> FakeProcesses::row(const FakeProcess& p, const platform::TableRequest& request) {
  // The pass sees listedName, the name from before an exec, while processRow() reports the current
  // name.
  platform::ProcessRow row = stat(p, p.listedName.empty() ? p.name : p.listedName);
  // The request's filter sees only the stat fields. A row it rejects is dropped before its
  // environment is read or recorded.
  if (request.considers && !request.considers(row)) return std::nullopt;
  row.users = p.mine;
  // Another user's row comes back with only its stat fields: no environment, command line or
  // outputs are read.
  if (!row.users) return row;
  if (request.environment && request.wantsEnvironment && request.wantsEnvironment(row)) {
    environmentsRead.push_back(p.pid);
    // A hidden environment still reaches the callback, as an empty string, and the pid is still
    // recorded in environmentsRead.
    const bool shown = p.environment && !p.defunct && !environmentsHidden;
    request.environment(row, shown ? entries(*p.environment) : std::string());
  }
  // A process that ends mid-read has already handed over its environment but yields no row.
  if (p.ends) return std::nullopt;
  if (request.wantsCommandLine && request.wantsCommandLine(row)) row.commandLine = arguments(p);
  if (request.wantsOutputs && request.wantsOutputs(row)) {
    outputsRead.push_back(p.pid);
    row.outputs = {p.output, p.errors};
  }
  return row;
}

platform::ProcessTable FakeProcesses::table(const platform::TableRequest& request) {
  ++tableReads;
  platform::ProcessTable table;
  table.clock = kClock;
  // An unreadable table still carries the clock, with no rows and a failure.
  if (tableUnreadable) {
    table.failure = "the process table cannot be read";
    return table;
  }
  for (const FakeProcess& process : processes)
    if (!process.late)
      if (auto read = row(process, request)) table.rows.push_back(std::move(*read));
  // Rows come out in pid order, whatever the order of `processes`.
  std::sort(table.rows.begin(), table.rows.end(),
            [](const platform::ProcessRow& a, const platform::ProcessRow& b) { return a.pid < b.pid; });
  // A broken pass keeps the lower half of the sorted rows, rounded down: of 5 rows, 2 remain.
  if (tableFailure) {
    table.rows.resize(table.rows.size() / 2);  // a pass that broke off reads only part of the table
    table.failure = tableFailure;
  }
  return table;
}

std::optional<platform::ProcessRow> FakeProcesses::processRow(std::int32_t pid) {
  // The pid is recorded even when no process answers to it.
  commandLinesRead.push_back(pid);
  const FakeProcess* p = find(pid);
  if (!p) return std::nullopt;
  platform::ProcessRow row = stat(*p, p->name);
  row.commandLine = arguments(*p);
  return row;
}

std::optional<std::uint64_t> FakeProcesses::startTicks(std::int32_t pid) {
  const FakeProcess* p = find(pid);
  if (!p) return std::nullopt;
  return startTicks(*p);
}

std::optional<platform::ProcessState> FakeProcesses::state(std::int32_t pid) {
  const FakeProcess* p = find(pid);
  if (!p) return std::nullopt;
  return platform::ProcessState{p->name, p->defunct ? 'Z' : 'S'};
}

std::optional<platform::ExecutableLink> FakeProcesses::executable(std::int32_t pid) {
  executablesRead.push_back(pid);
  const FakeProcess* p = find(pid);
  if (!p || p->exePath.empty()) return std::nullopt;
  // A pid taken over reports a start one tick later than its row's, so the link's start differs
  // from startTicks for the same pid.
  return platform::ExecutableLink{p->exePath, startTicks(*p) + (p->takenOver ? 1 : 0)};
}

std::uint64_t FakeProcesses::footprint(std::int32_t pid) {
  const FakeProcess* p = find(pid);
  return p ? p->footprint : 0;
}

std::string FakeProcesses::workingFolder(std::int32_t pid) {
  const FakeProcess* p = find(pid);
  return p ? p->cwd : std::string();
}

platform::ListeningSockets FakeProcesses::listening() {
  ++listeningReads;
  platform::ListeningSockets listening;
  for (const FakeProcess& process : processes)
    if (!process.ends) listening.byInode.insert(listening.byInode.end(), process.sockets.begin(), process.sockets.end());
  std::sort(listening.byInode.begin(), listening.byInode.end());
  listening.byInode.erase(std::unique(listening.byInode.begin(), listening.byInode.end()), listening.byInode.end());
  return listening;
}

std::vector<std::uint64_t> FakeProcesses::socketInodes(std::int32_t pid) {
  // The pid is recorded in call order, even when it is unknown and so yields no inodes.
  descriptorsFollowed.push_back(pid);
  std::vector<std::uint64_t> inodes;
  if (const FakeProcess* p = find(pid))
    for (const auto& [inode, port] : p->sockets) inodes.push_back(inode);
  return inodes;
}

std::optional<Worktree> FakeProcesses::worktree(const std::string& folder) {
  constexpr std::string_view kMark = "/.claude/worktrees/";
  std::size_t at = folder.find(kMark);
  if (at == std::string::npos) return std::nullopt;
  std::size_t end = folder.find('/', at + kMark.size());
  Worktree worktree;
  worktree.root = folder.substr(0, end);
  // For a folder "/p" + mark + "fix/src", root is "/p" + mark + "fix" and name is "fix". With no
  // slash after the name, root is the whole folder and the name runs to its end.
  worktree.name = folder.substr(at + kMark.size(), end == std::string::npos ? end : end - at - kMark.size());
  return worktree;
}

void FakeProcesses::settle(const Groups& groups, const Ages&) {
  // The call only counts itself and the number of groups; ages are ignored.
  ++settles;
  lastSettleGroups = groups.size();
}

void FakeProcesses::watch(const Sessions& sessions) {
  ++watches;
  lastWatch = sessions;
}

std::optional<Scanner::WatchedGroup> FakeProcesses::watchedGroup(std::int32_t group) const {
  auto it = watched.find(group);
  if (it == watched.end()) return std::nullopt;
  return it->second;
}

SessionInfo::Infos FakeProcesses::lookup(const std::vector<std::string>& sessionIDs) {
  // Every session gets a default Info, so no transcript is ever known.
  return SessionInfo::lookupEach(sessionIDs, [](const std::string&) { return SessionInfo::Info{}; });
}

Scanner::Services FakeProcesses::services() {
  // This one object fills four of the roles, so it must outlive the scan that uses these services.
  return Scanner::Services{*this, *this, *this, *this, nullptr, ownPid, frontPid, userId, home, {}};
}
