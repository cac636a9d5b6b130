// Which session started each of the user's processes: the environment marker first, then the
// fallbacks for processes whose environment is hidden.
#include "discovery/environment_markers.h"
#include "discovery/output.h"
#include "discovery/scan_tables.h"

#include <algorithm>
#include <unordered_set>

namespace scanning {
namespace {

bool onlySpaces(std::string_view text) {
  return text.find_first_not_of(' ') == std::string_view::npos;
}

// The environment part of listing 3's last column, noting a process whose environment is hidden.
std::string_view environmentOf(std::int32_t pid, std::string_view column, const Tables& tables,
                               Attribution& attribution) {
  auto command = tables.commandLines.find(pid);
  if (command == tables.commandLines.end() || !column.starts_with(command->second)) return column;
  std::string_view rest = column.substr(command->second.size());
  if (onlySpaces(rest)) attribution.hiddenPids.insert(pid);
  return rest;
}

std::optional<std::int32_t> claudeNamedIn(std::string_view environment) {
  auto digits = markers::claudePid(environment);
  return digits ? Scanner::processID(*digits) : std::nullopt;
}

// Its pid came back to another process: a claude cannot have started what is older than itself.
bool startedAfter(std::int32_t claude, std::int32_t pid, const Scanner::Services& services) {
  if (!services.startTicks) return false;
  auto claudeStart = services.startTicks(claude);
  auto start = services.startTicks(pid);
  return claudeStart && start && *claudeStart > *start;
}

bool namesRunningClaude(std::int32_t pid, const Scanner::Services& services, ClaudeCheck& claudes,
                        const Attribution& attribution) {
  auto mark = attribution.claudeMarks.find(pid);
  return mark != attribution.claudeMarks.end() && claudes.runningNow(mark->second) &&
         !startedAfter(mark->second, pid, services);
}

// Across a parent link that only the later listing knew, the parent may have become a claude
// after the table was read.
bool underRunningClaude(std::int32_t pid, const Tables& tables, ClaudeCheck& claudes,
                        const Attribution& attribution) {
  std::unordered_set<std::int32_t> visited;
  for (std::int32_t current = pid; visited.insert(current).second;) {
    const std::int32_t* up = tables.parent(current);
    const bool listed = up != nullptr;
    if (!listed) {
      auto later = attribution.laterParents.find(current);
      if (later == attribution.laterParents.end()) return false;
      up = &later->second;
    }
    if (*up <= 1) return false;
    if (listed ? claudes.running(*up) : claudes.runningNow(*up)) return true;
    current = *up;
  }
  return false;
}

}  // namespace

std::optional<platform::ProcessState> ClaudeCheck::asked(std::int32_t pid) {
  if (!m_services.state) return std::nullopt;
  auto [asked, fresh] = m_asked.try_emplace(pid);
  if (fresh) asked->second = m_services.state(pid);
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

void readEnvironments(std::string_view output, const Tables& tables, std::int32_t ownPid,
                      ClaudeCheck& claudes, Attribution& attribution, std::int32_t frontPid) {
  for (std::string_view line : lines(output)) {
    auto columns = Scanner::fields(line, 4);
    if (!columns) continue;
    auto pid = Scanner::processID((*columns)[0]);
    auto parent = Scanner::processID((*columns)[1]);
    if (!pid || !parent) continue;
    std::string_view environment = environmentOf(*pid, (*columns)[3], tables, attribution);
    if (!tables.parent(*pid)) attribution.laterParents[*pid] = *parent;
    if (*pid == ownPid || *parent == ownPid || *pid == frontPid || claudes.named(*pid)) continue;
    if (!markers::hasClaudeCode(environment)) continue;
    Owner owner{markers::sessionID(environment).value_or("no-session"), false};
    const std::optional<std::int32_t> claude = claudeNamedIn(environment);
    owner.alive = (claude && claudes.running(*claude)) || tables.hasClaudeAncestor(*pid);
    if (!attribution.attribute(*pid, std::move(owner))) continue;
    attribution.envFound.insert(*pid);
    if (claude) attribution.claudeMarks[*pid] = *claude;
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

void attributeByOutputFile(const Fallbacks& context, const Scanner::Services& services,
                           Attribution& attribution) {
  std::unordered_set<std::string> live;
  for (const auto& [pid, session] : context.claudeSessions) live.insert(session);
  for (std::int32_t pid : context.candidates) {
    if (attribution.has(pid)) continue;
    auto session = Output::session(pid, services.fdPath);
    if (!session) continue;
    bool alive = context.tables.hasClaudeAncestor(pid) || live.contains(*session);
    attribution.attribute(pid, Owner{std::move(*session), alive});
  }
}

void attributeByWatcher(const Fallbacks& context, const Scanner::Services& services,
                        ClaudeCheck& claudes, Attribution& attribution) {
  if (!services.command) return;
  for (std::int32_t pid : context.candidates) {
    if (attribution.has(pid) || !attribution.hiddenPids.contains(pid)) continue;
    auto group = context.tables.processGroups.find(pid);
    if (group == context.tables.processGroups.end()) continue;
    auto command = services.command(group->second);
    if (!command) continue;
    bool alive = claudes.running(command->claude) || context.tables.hasClaudeAncestor(pid);
    attribution.attribute(pid, Owner{command->session, alive});
  }
}

// The listings are read one after another: a claude that starts meanwhile may be in the table
// under its shell's name, or missing, and so may what it started. A session ID alone proves
// nothing: a resumed session's claude carries the ID of the one whose leftovers still run.
void joinOpenSessions(const Fallbacks& context, const Scanner::Services& services, ClaudeCheck& claudes,
                      Attribution& attribution) {
  for (auto& [pid, owner] : attribution.owners) {
    if (owner.alive) continue;
    owner.alive = namesRunningClaude(pid, services, claudes, attribution) ||
                  underRunningClaude(pid, context.tables, claudes, attribution);
  }
}

}  // namespace scanning
