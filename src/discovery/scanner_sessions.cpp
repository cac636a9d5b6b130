// The open sessions: one per top-level claude process of the user, with its record's status, its
// project and title, its own memory and the scan's processes that belong to it.
#include "discovery/scanner.h"

#include "common/path_text.h"
#include "discovery/scan_tables.h"

#include <chrono>
#include <cmath>
#include <set>
#include <string_view>

namespace Scanner {
namespace {

constexpr std::int64_t kSettledAge = 60;  // younger processes may still be the session's tools
constexpr const char* kDefaultProject = "Claude Code";

struct ClaudeRow {
  std::int32_t pid = 0;
  std::int32_t ppid = 0;
  std::int64_t age = 0;
};

// The user's claude processes in listing order: pid, parent pid, elapsed time, command name.
std::vector<ClaudeRow> claudeRows(std::string_view listing) {
  std::vector<ClaudeRow> rows;
  for (std::string_view line : scanning::lines(listing)) {
    auto columns = fields(line, 4);
    if (!columns) continue;
    auto pid = processID((*columns)[0]);
    auto ppid = processID((*columns)[1]);
    if (!pid || !ppid || lastPathComponent((*columns)[3]) != "claude") continue;
    rows.push_back({*pid, *ppid, seconds((*columns)[2])});
  }
  return rows;
}

// An ended claude that its parent has not reaped yet is no open session, though ps still lists it.
std::vector<ClaudeRow> running(std::vector<ClaudeRow> rows, const Services& services) {
  if (!services.state) return rows;
  std::erase_if(rows, [&](const ClaudeRow& row) {
    auto state = services.state(row.pid);
    return state && state->zombie();
  });
  return rows;
}

// A claude started by another claude (a subagent, a nested run) is part of that session, not one.
std::vector<ClaudeRow> topLevel(const std::vector<ClaudeRow>& rows) {
  std::set<std::int32_t> pids;
  for (const ClaudeRow& row : rows) pids.insert(row.pid);
  std::vector<ClaudeRow> kept;
  for (const ClaudeRow& row : rows)
    if (!pids.count(row.ppid)) kept.push_back(row);
  return kept;
}

std::map<std::int32_t, std::string> commandLines(std::string_view listing) {
  std::map<std::int32_t, std::string> commands;
  for (std::string_view line : scanning::lines(listing)) {
    auto columns = fields(line, 2);
    if (!columns) continue;
    if (auto pid = processID((*columns)[0])) commands[*pid] = std::move((*columns)[1]);
  }
  return commands;
}

const json::Value* member(const json::Value* record, const char* key) {
  if (!record || !record->is_object()) return nullptr;
  auto found = record->find(key);
  return found == record->end() ? nullptr : &*found;
}

std::optional<std::string> text(const json::Value* record, const char* key) {
  const json::Value* value = member(record, key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

RunningSession::Status status(const json::Value* record) {
  auto value = text(record, "status");
  if (!value) return RunningSession::Status::unknown();
  if (*value == "busy") return RunningSession::Status::busy();
  if (*value == "idle") return RunningSession::Status::idle();
  return RunningSession::Status::other(std::move(*value));
}

// Milliseconds since 1970; absent when not a number or beyond what a time stamp can hold. Whole
// milliseconds are kept exactly, as the record wrote them.
std::optional<TimeStamp> statusSince(const json::Value* record) {
  // About the year 2261 either way, safely inside the nanosecond clock's range.
  constexpr double kLimitMilliseconds = 9.2e12;
  auto milli = milliseconds(member(record, "statusUpdatedAt"));
  if (!milli || !(std::fabs(*milli) < kLimitMilliseconds)) return std::nullopt;  // NaN fails too
  const double whole = std::floor(*milli);
  const std::chrono::duration<double, std::milli> rest(*milli - whole);
  return TimeStamp(std::chrono::milliseconds(static_cast<std::int64_t>(whole))) +
         std::chrono::duration_cast<TimeStamp::duration>(rest);
}

std::vector<Proc> ownProcs(const std::vector<Proc>& procs, const std::optional<std::string>& sessionID) {
  std::vector<Proc> own;
  if (!sessionID) return own;
  for (const Proc& proc : procs)
    if (proc.sessionAlive && proc.age >= kSettledAge && proc.sessionID == *sessionID) own.push_back(proc);
  return own;
}

Proc claudeProc(const ClaudeRow& row, const std::map<std::int32_t, std::string>& commands,
                const json::Value* record, const Services& services) {
  Proc proc;
  proc.pid = row.pid;
  proc.ppid = row.ppid;
  proc.age = row.age;
  proc.sessionID = text(record, "sessionId").value_or("no-session");
  proc.sessionAlive = true;
  auto command = commands.find(row.pid);
  proc.command = command == commands.end() ? "claude" : command->second;
  proc.cwd = text(record, "cwd").value_or("");
  proc.memory = services.footprint(row.pid);
  if (services.startTicks) proc.startTicks = services.startTicks(row.pid);
  return proc;
}

RunningSession session(const ClaudeRow& row, const std::map<std::int32_t, std::string>& commands,
                       const json::Value* record, const std::vector<Proc>& procs,
                       const Services& services) {
  RunningSession running;
  running.process = claudeProc(row, commands, record, services);
  running.sessionID = text(record, "sessionId");
  std::optional<SessionInfo::Info> info;
  if (running.sessionID) info = services.lookup(*running.sessionID);
  if (info && info->project != SessionInfo::kUnknownProject) {
    running.project = std::move(info->project);
    running.title = std::move(info->title);
  } else {
    std::string folder = lastPathComponent(running.process.cwd);
    running.project = folder.empty() ? kDefaultProject : std::move(folder);
  }
  running.status = status(record);
  running.statusSince = statusSince(record);
  running.procs = ownProcs(procs, running.sessionID);
  return running;
}

}  // namespace

std::vector<RunningSession> sessions(const std::vector<Proc>& procs) {
  return sessions(procs, realServices());
}

std::vector<RunningSession> sessions(const std::vector<Proc>& procs, const Services& services) {
  const std::vector<ClaudeRow> rows = topLevel(running(
      claudeRows(services.run(services.ps,
                              {"-U", decimal(services.userId), "-o", "pid=,ppid=,etime=,comm="}, {})),
      services));
  if (rows.empty()) return {};

  std::vector<std::int32_t> pids;
  for (const ClaudeRow& row : rows) pids.push_back(row.pid);
  const auto commands = commandLines(
      services.run(services.ps, {"ww", "-p", scanning::joinedPids(pids), "-o", "pid=,command="}, {}));
  const auto sessionRecords = records(pids, services);

  std::vector<RunningSession> result;
  for (const ClaudeRow& row : rows) {
    auto record = sessionRecords.find(row.pid);
    result.push_back(session(row, commands, record == sessionRecords.end() ? nullptr : &record->second,
                             procs, services));
  }
  return result;
}

}  // namespace Scanner
