// The scan: the process table is read, each process attributed to the session that started it,
// folded into the records shown, and measured.
#include "common/json.h"
#include "common/shortage.h"
#include "discovery/scan_tables.h"
#include "discovery/session_records.h"

namespace scanning {
namespace {

// The starts of the user's claude processes, for the check of their session records.
std::map<std::int32_t, std::uint64_t> claudeStarts(const Tables& tables) {
  std::map<std::int32_t, std::uint64_t> starts;
  for (std::int32_t pid : userClaudes(tables))
    if (auto ticks = tables.startTicks.find(pid); ticks != tables.startTicks.end()) starts.emplace(pid, ticks->second);
  return starts;
}

// The user's running claude processes of the table, for the open-session listing.
std::vector<Scanner::Claudes::Row> claudeRows(const Tables& tables) {
  std::vector<Scanner::Claudes::Row> rows;
  for (std::int32_t pid : userClaudes(tables)) {
    const std::int32_t* parent = tables.parent(pid);
    rows.push_back(
        {pid, parent ? *parent : 0, tables.ages.at(pid), tables.commandLines.at(pid), tables.startTicks.at(pid)});
  }
  return rows;
}

Attribution attribute(const Reading& reading, const Scanner::Services& services,
                      std::map<std::int32_t, json::Value>& sessionRecords) {
  const Tables& tables = reading.tables;
  Attribution attribution;
  ClaudeCheck claudes(tables, services);
  attributeByEnvironment(reading.marks, tables, claudes, attribution);
  sessionRecords = records::matching(claudeStarts(tables), tables.clock, services.home);
  auto sessions = claudeSessions(tables, sessionRecords);
  auto others = candidates(tables, services.ownPid, services.frontPid);
  // A table without our own process was no real reading; the watcher keeps its records then.
  if (!tables.commandLines.empty()) {
    services.watcher.settle(tables.processGroups, runningAges(tables));
    services.watcher.watch(sessions);
  }
  Fallbacks context{tables, sessions, others, services.ownPid};
  attributeByOutputFile(context, attribution);
  attributeByWatcher(context, services, claudes, attribution);
  propagate(context, attribution);
  joinOpenSessions(context, services, claudes, attribution);
  return attribution;
}

}  // namespace
}  // namespace scanning

namespace Scanner {

namespace {

// One walk's processes with the claude processes of its table, or the reason it failed.
struct Walk {
  std::vector<Proc> procs;
  Claudes claudes;
  std::optional<std::string> failure;
};

Walk walk(const Services& services) {
  // Without a whole table there is nothing to attribute, and the watcher keeps its records.
  scanning::Reading reading = scanning::readTable(services);
  if (reading.failure) return {{}, {}, std::move(reading.failure)};
  Walk result;
  scanning::Attribution attribution = scanning::attribute(reading, services, result.claudes.records);
  result.claudes.rows = scanning::claudeRows(reading.tables);
  scanning::readCommandLines(services, reading.tables, attribution);
  if (attribution.found.empty()) return result;
  result.procs = scanning::makeRecords(reading.tables, attribution, reading.marks);
  scanning::foldApplicationHelpers(result.procs, services);
  scanning::foldShellWrappers(result.procs, attribution.envFound);
  result.failure = scanning::measure(result.procs, services);
  return result;
}

// Sessions without an ID have no record to say where they work: the kernel tells.
std::vector<std::string> unnamedFolders(const std::vector<RunningSession>& sessions, const Services& services) {
  std::vector<std::string> folders;
  for (const RunningSession& session : sessions) {
    if (session.sessionID) continue;
    std::string folder = services.measures.workingFolder(session.process.pid);
    if (!folder.empty()) folders.push_back(std::move(folder));
  }
  return folders;
}

}  // namespace

std::vector<Proc> scan(const Services& services) { return walk(services).procs; }

Observation observe(const Services& services) {
  Observation observation;
  // Memory, threads or processes that ran out on the way leave a walk that saw part of the table.
  std::optional<std::string> shortage = cutShort([&] {
    Walk walked = walk(services);
    if (walked.failure) {
      observation.failure = std::move(walked.failure);
      return;
    }
    observation.sessions = sessions(walked.procs, walked.claudes, services);
    observation.unnamedFolders = unnamedFolders(observation.sessions, services);
    observation.procs = std::move(walked.procs);
  });
  if (shortage) observation = Observation{{}, {}, {}, std::move(shortage)};
  return observation;
}

}  // namespace Scanner
