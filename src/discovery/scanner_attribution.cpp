// Which session started each of the user's processes: the environment marker first, then the
// fallbacks for processes whose environment is hidden.
#include "discovery/output.h"
#include "discovery/scan_tables.h"

#include <algorithm>
#include <unordered_set>

namespace scanning {
namespace {

bool aliveThroughClaudePid(const Marks& marks, ClaudeCheck& claudes) {
  return marks.claudePid && claudes.running(*marks.claudePid);
}

}  // namespace

std::optional<platform::ProcessState> ClaudeCheck::late(std::int32_t pid) {
  if (m_tables.executableNames.empty() || m_tables.executableNames.contains(pid) || !m_services.state)
    return std::nullopt;
  auto [asked, fresh] = m_asked.try_emplace(pid);
  if (fresh) asked->second = m_services.state(pid);
  return asked->second;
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

void attributeByEnvironment(const std::vector<Marks>& marks, const Tables& tables, ClaudeCheck& claudes,
                            Attribution& attribution) {
  for (const Marks& mark : marks) {
    if (mark.hidden) attribution.hiddenPids.insert(mark.pid);
    if (!mark.claudeCode || claudes.named(mark.pid)) continue;
    Owner owner{mark.session.value_or("no-session"), false};
    owner.alive = aliveThroughClaudePid(mark, claudes) || tables.hasClaudeAncestor(mark.pid);
    if (attribution.attribute(mark.pid, std::move(owner))) attribution.envFound.insert(mark.pid);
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

std::vector<std::int32_t> candidates(const Tables& tables, std::int32_t ownPid) {
  std::vector<std::int32_t> result;
  for (const auto& [pid, command] : tables.commandLines) {
    const std::int32_t* parent = tables.parent(pid);
    if (pid == ownPid || (parent && *parent == ownPid) || tables.namedClaude(pid) || tables.zombies.contains(pid))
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

void joinOpenSessions(const Fallbacks& context, Attribution& attribution) {
  const auto ageOf = [&](std::int32_t pid) {
    auto age = context.tables.ages.find(pid);
    return age == context.tables.ages.end() ? std::int64_t{0} : age->second;
  };
  std::unordered_map<std::string, std::int64_t> oldestClaude;
  for (const auto& [pid, session] : context.claudeSessions) {
    auto [oldest, fresh] = oldestClaude.try_emplace(session, ageOf(pid));
    if (!fresh) oldest->second = std::max(oldest->second, ageOf(pid));
  }
  for (auto& [pid, owner] : attribution.owners) {
    if (owner.alive || owner.session == "no-session") continue;
    auto oldest = oldestClaude.find(owner.session);
    // Not an older one: it may have outlived an earlier claude of the same session, resumed since.
    if (oldest != oldestClaude.end() && ageOf(pid) <= oldest->second) owner.alive = true;
  }
}

}  // namespace scanning
