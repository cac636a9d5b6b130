// Which session started each of the user's processes: the environment marker first, then the
// fallbacks for processes whose environment is hidden.
#include "common/json.h"
#include "discovery/output.h"
#include "discovery/scan_tables.h"

#include <algorithm>
#include <unordered_set>

namespace scanning {
namespace {

// Its pid came back to another process: a claude cannot have started what is older than itself.
// The table holds the starts of the user's processes; a claude it does not know is asked about.
bool startedAfter(std::int32_t claude, std::int32_t pid, const Tables& tables, const Scanner::Services& services) {
  const auto startOf = [&](std::int32_t of) -> std::optional<std::uint64_t> {
    if (auto ticks = tables.startTicks.find(of); ticks != tables.startTicks.end()) return ticks->second;
    return services.processes.startTicks(of);
  };
  auto claudeStart = startOf(claude);
  auto start = startOf(pid);
  return claudeStart && start && *claudeStart > *start;
}

bool namesRunningClaude(std::int32_t pid, const Tables& tables, const Scanner::Services& services,
                        ClaudeCheck& claudes, const Attribution& attribution) {
  auto mark = attribution.claudeMarks.find(pid);
  return mark != attribution.claudeMarks.end() && claudes.runningNow(mark->second) &&
         !startedAfter(mark->second, pid, tables, services);
}

// The pass reads a parent before the children it started later (the lower pid first): a parent
// may have become a claude after its row was read, before its child's was.
bool underRunningClaude(std::int32_t pid, const Tables& tables, ClaudeCheck& claudes) {
  std::unordered_set<std::int32_t> visited;
  for (std::int32_t current = pid; visited.insert(current).second;) {
    const std::int32_t* up = tables.parent(current);
    if (!up || *up <= 1) return false;
    if (claudes.runningNow(*up)) return true;
    current = *up;
  }
  return false;
}

}  // namespace

std::optional<platform::ProcessState> ClaudeCheck::asked(std::int32_t pid) {
  auto [asked, fresh] = m_asked.try_emplace(pid);
  if (fresh) asked->second = m_services.processes.state(pid);
  return asked->second;
}

std::optional<platform::ProcessState> ClaudeCheck::late(std::int32_t pid) {
  if (m_tables.executableNames.empty() || m_tables.executableNames.contains(pid)) return std::nullopt;
  return asked(pid);
}

bool ClaudeCheck::named(std::int32_t pid) {
  if (m_tables.namedClaude(pid)) return true;
  auto state = late(pid);
  return state && state->name == "claude";
}

bool ClaudeCheck::running(std::int32_t pid) {
  if (m_tables.isClaude(pid)) return true;
  auto state = late(pid);
  return state && state->name == "claude" && !state->zombie();
}

bool ClaudeCheck::runningNow(std::int32_t pid) {
  if (m_tables.isClaude(pid)) return true;
  if (m_tables.executableNames.empty()) return false;
  auto state = asked(pid);
  return state && state->name == "claude" && !state->zombie();
}

void attributeByEnvironment(const std::vector<Marks>& marks, const Tables& tables, ClaudeCheck& claudes,
                            Attribution& attribution) {
  for (const Marks& mark : marks) {
    if (mark.hidden) attribution.hiddenPids.insert(mark.pid);
    if (!mark.claudeCode || claudes.named(mark.pid)) continue;
    Owner owner{mark.session.value_or("no-session"), false};
    owner.alive = (mark.claudePid && claudes.running(*mark.claudePid)) || tables.hasClaudeAncestor(mark.pid);
    if (!attribution.attribute(mark.pid, std::move(owner))) continue;
    attribution.envFound.insert(mark.pid);
    if (mark.claudePid) attribution.claudeMarks[mark.pid] = *mark.claudePid;
  }
}

std::vector<std::int32_t> userClaudes(const Tables& tables) {
  std::vector<std::int32_t> result;
  for (const auto& [pid, command] : tables.commandLines)
    if (tables.isClaude(pid)) result.push_back(pid);
  std::sort(result.begin(), result.end());
  return result;
}

std::map<std::int32_t, std::string> claudeSessions(
    const Tables& tables, const std::map<std::int32_t, json::Value>& records) {
  std::map<std::int32_t, std::string> own;
  for (const auto& [pid, record] : records) {
    auto id = record.find("sessionId");
    if (id != record.end() && id->is_string()) own[pid] = id->get<std::string>();
  }
  std::map<std::int32_t, std::string> result = own;
  for (std::int32_t pid : userClaudes(tables)) {
    if (own.contains(pid)) continue;
    std::unordered_set<std::int32_t> visited;
    for (std::int32_t current = pid;;) {
      const std::int32_t* up = tables.parent(current);
      if (!up || *up <= 1 || !visited.insert(current).second) break;
      if (auto it = own.find(*up); it != own.end() && tables.isClaude(*up)) {
        result[pid] = it->second;
        break;
      }
      current = *up;
    }
  }
  return result;
}

std::vector<std::int32_t> candidates(const Tables& tables, std::int32_t ownPid, std::int32_t frontPid) {
  std::vector<std::int32_t> result;
  for (const auto& [pid, command] : tables.commandLines) {
    const std::int32_t* parent = tables.parent(pid);
    if (pid == ownPid || (parent && *parent == ownPid) || pid == frontPid || tables.namedClaude(pid) ||
        tables.zombies.contains(pid))
      continue;
    result.push_back(pid);
  }
  std::sort(result.begin(), result.end());
  return result;
}

void attributeByOutputFile(const Fallbacks& context, Attribution& attribution) {
  std::unordered_set<std::string> live;
  for (const auto& [pid, session] : context.claudeSessions) live.insert(session);
  for (std::int32_t pid : context.candidates) {
    if (attribution.has(pid)) continue;
    auto session = Output::session(pid, [&context](std::int32_t of, int fd) {
      auto outputs = context.tables.outputs.find(of);
      return outputs == context.tables.outputs.end() ? std::string() : outputs->second[fd == 1 ? 0 : 1];
    });
    if (!session) continue;
    bool alive = context.tables.hasClaudeAncestor(pid) || live.contains(*session);
    attribution.attribute(pid, Owner{std::move(*session), alive});
  }
}

void attributeByWatcher(const Fallbacks& context, const Scanner::Services& services,
                        ClaudeCheck& claudes, Attribution& attribution) {
  for (std::int32_t pid : context.candidates) {
    if (attribution.has(pid) || !attribution.hiddenPids.contains(pid)) continue;
    auto group = context.tables.processGroups.find(pid);
    if (group == context.tables.processGroups.end()) continue;
    auto command = services.watcher.watchedGroup(group->second);
    if (!command) continue;
    bool alive = claudes.running(command->claude) || context.tables.hasClaudeAncestor(pid);
    attribution.attribute(pid, Owner{command->session, alive});
  }
}

// The pass reads one process after another: a claude that starts meanwhile may be in the table
// under its shell's name, or missing, and what it started may be read after it. A session ID alone
// proves nothing: a resumed session's claude carries the ID of the one whose leftovers still run.
void joinOpenSessions(const Fallbacks& context, const Scanner::Services& services, ClaudeCheck& claudes,
                      Attribution& attribution) {
  for (auto& [pid, owner] : attribution.owners) {
    if (owner.alive) continue;
    owner.alive = namesRunningClaude(pid, context.tables, services, claudes, attribution) ||
                  underRunningClaude(pid, context.tables, claudes);
  }
}

}  // namespace scanning
