// The open sessions: one per top-level claude process of the user, with its record's status, its
// project and title, its own memory and the scan's processes that belong to it.
#include "discovery/scanner.h"

#include "common/json.h"
#include "common/path_text.h"
#include "discovery/scan_tables.h"
#include "discovery/session_records.h"

#include <chrono>
#include <cmath>
#include <set>
#include <string_view>

namespace Scanner {
namespace {

constexpr const char* kDefaultProject = "Claude Code";

using ClaudeRow = Claudes::Row;

// The user's running claude processes and their records, from a pass of their own in which only
// the stat of the other processes is read. An ended claude that its parent has not reaped yet is
// no open session.
std::optional<Claudes> ownClaudes(const Services& services) {
  platform::TableRequest request;
  request.userId = services.userId;
  request.considers = scanning::isNamedClaude;
  request.wantsCommandLine = [](const platform::ProcessRow&) { return true; };
  const platform::ProcessTable table = services.processes.table(request);
  if (table.failure) return std::nullopt;
  Claudes claudes;
  std::map<std::int32_t, std::uint64_t> starts;
  for (const platform::ProcessRow& row : table.rows) {
    if (!row.users || row.zombie()) continue;
    claudes.rows.push_back({row.pid, row.parent, scanning::secondsSince(row.startTicks, table.clock),
                            scanning::shownCommand(row), row.startTicks});
    starts.emplace(row.pid, row.startTicks);
  }
  claudes.records = records::matching(starts, table.clock, services.home);
  return claudes;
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
    if (proc.sessionAlive && proc.age >= kMinLiveAge && proc.sessionID == *sessionID) own.push_back(proc);
  return own;
}

Proc claudeProc(const ClaudeRow& row, const json::Value* record, const Services& services) {
  Proc proc;
  proc.pid = row.pid;
  proc.ppid = row.ppid;
  proc.age = row.age;
  proc.sessionID = text(record, "sessionId").value_or("no-session");
  proc.sessionAlive = true;
  proc.command = row.command.empty() ? "claude" : row.command;
  proc.cwd = text(record, "cwd").value_or("");
  proc.memory = services.measures.footprint(row.pid);
  proc.startTicks = row.startTicks;
  return proc;
}

// Without infos[sessionID]'s project, the working folder's name stands for it.
RunningSession session(const ClaudeRow& row, const json::Value* record, const std::vector<Proc>& procs,
                       const Services& services, SessionInfo::Infos& infos) {
  RunningSession running;
  running.process = claudeProc(row, record, services);
  running.sessionID = text(record, "sessionId");
  auto info = running.sessionID ? infos.find(*running.sessionID) : infos.end();
  if (info != infos.end() && info->second.project != SessionInfo::kUnknownProject) {
    running.project = info->second.project;
    running.title = info->second.title;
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

std::vector<RunningSession> unchanged(const std::vector<RunningSession>& sessions, const Services& services) {
  std::vector<std::int32_t> pids;
  for (const RunningSession& listed : sessions) pids.push_back(listed.process.pid);
  const std::map<std::int32_t, json::Value> now = records(pids, services);
  std::vector<RunningSession> kept;
  for (const RunningSession& listed : sessions) {
    const auto record = now.find(listed.process.pid);
    if (record == now.end()) continue;
    if (text(&record->second, "sessionId") == listed.sessionID && status(&record->second) == listed.status &&
        statusSince(&record->second) == listed.statusSince)
      kept.push_back(listed);
  }
  return kept;
}

std::vector<RunningSession> sessions(const std::vector<Proc>& procs, const Services& services) {
  const std::optional<Claudes> claudes = ownClaudes(services);
  return claudes ? sessions(procs, *claudes, services) : std::vector<RunningSession>{};
}

std::vector<RunningSession> sessions(const std::vector<Proc>& procs, const Claudes& claudes,
                                     const Services& services) {
  const std::vector<ClaudeRow> rows = topLevel(claudes.rows);
  const auto recordOf = [&claudes](const ClaudeRow& row) -> const json::Value* {
    auto record = claudes.records.find(row.pid);
    return record == claudes.records.end() ? nullptr : &record->second;
  };
  std::vector<std::string> sessionIDs;
  for (const ClaudeRow& row : rows)
    if (auto id = text(recordOf(row), "sessionId")) sessionIDs.push_back(std::move(*id));
  SessionInfo::Infos infos;
  if (!sessionIDs.empty()) infos = services.transcripts.lookup(sessionIDs);
  std::vector<RunningSession> result;
  for (const ClaudeRow& row : rows) result.push_back(session(row, recordOf(row), procs, services, infos));
  return result;
}

}  // namespace Scanner
