// "--list" and "--list-after": leftovers and live processes by session group, then the open
// sessions, one tab-separated line each.
#include "app/cli_words.h"

#include "common/format.h"
#include "common/utf8.h"

namespace {

// The command is cut to this many of its own characters before shown adds any marks, so a
// 75-character command prints its first 60.
constexpr std::size_t kCommandCharacters = 60;
// Only this many leading characters of the session ID reach the group line.
constexpr std::size_t kSessionCharacters = 8;

using CLI::detail::shown;

// Names, titles and commands come from outside: each is printed in its shown form.
std::string groupLine(const SessionGroup& group) {
  // The " · " separators are added after each part is shown, so they are never escaped; a group
  // without a title prints "-" in its place.
  std::string text = "  " + shown(group.project) + " \u00b7 " + shown(utf8Prefix(group.sessionID, kSessionCharacters)) +
                     " \u00b7 " + shown(group.title.value_or("-"));
  if (group.worktree) {
    text += " \u00b7 worktree " + shown(group.worktree->label());
    // The label stays and this note follows it when the worktree's folder is missing.
    if (group.worktree->missing) text += " (folder gone)";
  }
  return text;
}

std::string processLine(const Proc& proc) {
  std::string ports;
  // Ports 3000 and 5173 give ":3000 :5173"; a process with no ports leaves this field empty
  // between its tabs.
  for (const std::string& port : proc.ports) ports += (ports.empty() ? ":" : " :") + port;
  // Cut before the marks and escapes go in, so that none is cut in half and the cut counts the
  // command's own characters.
  const std::string command = proc.shortCommand();
  std::string text = "    " + std::to_string(proc.pid) + "\t" + humanAge(proc.age) + "\t" + formatBytes(proc.memory) +
                     "\t" + shown(ports) + "\t" + shown(utf8Prefix(command, kCommandCharacters));
  // Helpers are only counted on their process's line, never listed.
  if (!proc.helpers.empty()) text += " (+" + std::to_string(proc.helpers.size()) + " helpers)";
  return text;
}

void dump(const std::vector<SessionGroup>& groups, std::ostream& out) {
  for (const SessionGroup& group : groups) {
    CLI::detail::line(out, groupLine(group));
    for (const Proc& proc : group.procs) CLI::detail::line(out, processLine(proc));
  }
}

std::string statusText(const RunningSession& session, TimeStamp now) {
  using Kind = RunningSession::Status::Kind;
  // Idle is the one status that needs the clock, so it leaves the switch and is worked out below.
  switch (session.status.kind) {
    case Kind::busy: return "working";
    case Kind::unknown: return "unknown";
    case Kind::other: return shown(session.status.text);
    case Kind::idle: break;
  }
  const std::optional<std::int64_t> idle = session.idleSeconds(now);
  // When idleSeconds gives nothing the line reads "idle ?" rather than a made-up age.
  return "idle " + (idle ? humanAge(*idle) : std::string("?"));
}

std::string sessionLine(const RunningSession& session, TimeStamp now) {
  return "  " + std::to_string(session.process.pid) + "\t" + statusText(session, now) + "\topen " +
         humanAge(session.process.age) + "\t" + formatBytes(session.memory()) + "\t" +
         std::to_string(session.procs.size()) + " bg\t" + shown(session.title.value_or(session.project));
}

}  // namespace

namespace CLI::detail {

int list(const Observation& observation, std::ostream& out, const CLI::Services& services) {
  const std::vector<Proc>& procs = observation.procs;
  std::vector<Proc> leftover, live;
  // Each process goes to exactly one side by sessionAlive; those whose session is gone are the
  // orphans.
  for (const Proc& proc : procs) (proc.sessionAlive ? live : leftover).push_back(proc);
  const std::vector<SessionGroup> leftoverGroups = services.core.look.group(leftover);
  const std::vector<SessionGroup> liveGroups = services.core.look.group(live);

  // Only the orphans' heading carries their total memory; the live heading gives a count alone.
  line(out, "orphans: " + std::to_string(processCount(leftoverGroups)) + ", " + formatBytes(processMemory(leftoverGroups)));
  dump(leftoverGroups, out);
  line(out, "live: " + std::to_string(processCount(liveGroups)));
  dump(liveGroups, out);

  const std::vector<RunningSession>& sessions = observation.sessions;
  line(out, "sessions: " + std::to_string(sessions.size()));
  // The clock is read once, so every session's idle time is measured against the same instant.
  const TimeStamp now = services.core.clock.now();
  for (const RunningSession& session : sessions) line(out, sessionLine(session, now));
  // Listing has no failure of its own: a failed look is handled before this is called.
  return 0;
}

}  // namespace CLI::detail
