// Attributed processes become records; helpers and wrapping shells fold into what they serve.
#include "discovery/scan_tables.h"

#include <algorithm>
#include <set>

namespace scanning {
namespace {

template <class Map>
auto valueOr(const Map& map, std::int32_t pid, typename Map::mapped_type fallback) {
  auto it = map.find(pid);
  return it == map.end() ? fallback : it->second;
}

// The path cut just after ".app/" where ".app/Contents/MacOS/" first occurs; empty when absent.
std::string_view bundlePrefix(std::string_view path) {
  std::size_t at = path.find(".app/Contents/MacOS/");
  if (at == std::string_view::npos) return {};
  return path.substr(0, at + 5);
}

void removeFolded(std::vector<Proc>& procs, const std::set<std::size_t>& folded) {
  std::vector<Proc> kept;
  kept.reserve(procs.size() - folded.size());
  for (std::size_t i = 0; i < procs.size(); ++i)
    if (!folded.contains(i)) kept.push_back(std::move(procs[i]));
  procs = std::move(kept);
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
  std::string result;
  for (std::size_t at = 0;;) {
    std::size_t found = text.find(from, at);
    result.append(text.substr(at, found == std::string_view::npos ? found : found - at));
    if (found == std::string_view::npos) return result;
    result.append(to);
    at = found + from.size();
  }
}

}  // namespace

std::vector<Proc> makeRecords(const Tables& tables, const Attribution& attribution, const std::vector<Marks>& marks) {
  const auto byPid = [](const Marks& mark, std::int32_t pid) { return mark.pid < pid; };
  std::vector<Proc> procs;
  procs.reserve(attribution.found.size());
  for (std::int32_t pid : attribution.found) {
    Proc proc;
    proc.pid = pid;
    proc.ppid = valueOr(tables.parents, pid, 0);
    proc.age = valueOr(tables.ages, pid, 0);
    const Owner& owner = attribution.owners.at(pid);
    proc.sessionID = owner.session;
    proc.sessionAlive = owner.alive;
    proc.command = valueOr(tables.commandLines, pid, "?");
    proc.path = valueOr(tables.executablePaths, pid, "");
    proc.group = valueOr(tables.processGroups, pid, 0);
    if (auto ticks = tables.startTicks.find(pid); ticks != tables.startTicks.end()) proc.startTicks = ticks->second;
    if (auto mark = std::lower_bound(marks.begin(), marks.end(), pid, byPid); mark != marks.end() && mark->pid == pid)
      proc.markers = static_cast<const Proc::Markers&>(*mark);
    procs.push_back(std::move(proc));
  }
  return procs;
}

void foldBundleHelpers(std::vector<Proc>& procs) {
  std::unordered_map<std::int32_t, std::size_t> indexByPid;
  for (std::size_t i = 0; i < procs.size(); ++i) indexByPid[procs[i].pid] = i;
  std::set<std::size_t> folded;
  for (std::size_t i = 0; i < procs.size(); ++i) {
    std::optional<std::size_t> owner;
    std::unordered_set<std::size_t> visited{i};
    for (std::size_t current = i;;) {
      auto parent = indexByPid.find(procs[current].ppid);
      if (parent == indexByPid.end() || !visited.insert(parent->second).second) break;
      std::string_view prefix = bundlePrefix(procs[parent->second].path);
      if (prefix.empty() || !std::string_view(procs[i].path).starts_with(prefix)) break;
      owner = current = parent->second;
    }
    if (!owner) continue;
    procs[*owner].helpers.push_back({procs[i].pid, procs[i].command, procs[i].startTicks});
    folded.insert(i);
  }
  removeFolded(procs, folded);
}

void foldShellWrappers(std::vector<Proc>& procs, const std::unordered_set<std::int32_t>& envFound) {
  std::set<std::size_t> folded;
  for (std::size_t i = 0; i < procs.size(); ++i) {
    if (envFound.contains(procs[i].pid)) continue;
    auto inner = Scanner::unwrap(procs[i]);
    if (!inner) continue;
    std::optional<std::size_t> target;
    for (std::size_t t = 0; t < procs.size() && !target; ++t)
      if (t != i && !folded.contains(t) && procs[t].group == procs[i].group && !Scanner::unwrap(procs[t]))
        target = t;
    if (target) {
      procs[*target].helpers.push_back({procs[i].pid, procs[i].command, procs[i].startTicks});
      folded.insert(i);
    } else {
      procs[i].wrapped = std::move(*inner);
    }
  }
  removeFolded(procs, folded);
}

}  // namespace scanning

namespace Scanner {

std::optional<std::string> unwrap(const Proc& proc) {
  if (proc.pid != proc.group) return std::nullopt;
  std::string executable = proc.executable();
  if (executable != "zsh" && executable != "bash" && executable != "sh") return std::nullopt;
  constexpr std::string_view kEval = " eval '";
  std::size_t at = proc.command.find(kEval);
  if (at == std::string::npos) return std::nullopt;
  std::string_view tail = std::string_view(proc.command).substr(at + kEval.size());
  std::size_t end = tail.rfind("' < /dev/null");
  if (end == std::string_view::npos) end = tail.rfind('\'');
  std::string inner = scanning::replaceAll(
      scanning::replaceAll(tail.substr(0, end), "'\"'\"'", "'"), "\\012", " ");
  if (inner.empty()) return std::nullopt;
  return inner;
}

}  // namespace Scanner
