// Attributed processes become records; helpers and wrapping shells fold into what they serve.
#include "common/path_text.h"
#include "discovery/application_folder.h"
#include "discovery/scan_tables.h"

#include <algorithm>
#include <set>

namespace scanning {
namespace {

// Looks the pid up and yields its value, or the fallback when the table has no entry for it, so a
// process missing from one table still gets a complete record.
template <class Map>
auto valueOr(const Map& map, std::int32_t pid, typename Map::mapped_type fallback) {
  auto it = map.find(pid);
  return it == map.end() ? fallback : it->second;
}

// What folding compares records by: their executables, each read once and kept as the record's
// path, and the folders that belong to no application.
struct Executables {
  // The records themselves: each executable that is read is written into its record's path.
  std::vector<Proc>& procs;
  const Scanner::Services& services;
  SharedFolders shared;
  // One flag per record, set once that record's executable has been asked for, so each is read at
  // most once per fold.
  std::vector<bool> read;
};

// Empty when unreadable, or when the pid holds another process than the record's by now.
const std::string& executableOf(Executables& executables, std::size_t index) {
  Proc& proc = executables.procs[index];
  // A read that came back empty is not retried either; the empty path is returned again.
  if (executables.read[index]) return proc.path;
  executables.read[index] = true;
  const Scanner::Services& services = executables.services;
  std::optional<platform::ExecutableLink> link = services.processes.executable(proc.pid);
  // The link is taken only when its start ticks match the record's, so a pid that has since been
  // reused by another process leaves the path as it was.
  if (link && proc.startTicks == link->startTicks) proc.path = std::move(link->path);
  return proc.path;
}

// The topmost record that the record at index helps: the climb goes from parent to parent among
// the records while the record's own executable lies right in the parent's application folder.
std::optional<std::size_t> applicationOwner(Executables& executables,
                                            const std::unordered_map<std::int32_t, std::size_t>& indexByPid,
                                            std::size_t index) {
  // Stays empty until some parent qualifies; it then holds the highest parent reached so far.
  std::optional<std::size_t> owner;
  // Guards against a loop in the parent links.
  std::unordered_set<std::size_t> visited{index};
  for (std::size_t current = index;;) {
    const auto parent = indexByPid.find(executables.procs[current].ppid);
    if (parent == indexByPid.end() || !visited.insert(parent->second).second) return owner;
    // Always the starting record's executable, not that of the current one: every ancestor on the
    // way is tested against the same file.
    const std::string& own = executableOf(executables, index);
    if (own.empty()) return owner;
    const std::optional<std::string> folder =
        applicationFolder(executableOf(executables, parent->second), executables.shared);
    // The parent must have an application folder, and the record's executable must sit directly in
    // it, not in a folder below it. For example, with /a/b/helper and a parent whose application
    // folder is /a/b, the parent becomes the owner and the climb goes on to its own parent, again
    // with /a/b/helper.
    if (!folder || parentFolder(own) != *folder) return owner;
    owner = current = parent->second;
  }
}

// Keeps the unfolded records in their order; folded holds indices into procs as it was before any
// removal.
void removeFolded(std::vector<Proc>& procs, const std::set<std::size_t>& folded) {
  std::vector<Proc> kept;
  kept.reserve(procs.size() - folded.size());
  for (std::size_t i = 0; i < procs.size(); ++i)
    if (!folded.contains(i)) kept.push_back(std::move(procs[i]));
  procs = std::move(kept);
}

// Copies text, putting to in place of each occurrence of from, left to right without overlap:
// "x-y-z" with "-" and "+" gives "x+y+z".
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

// One record per attributed pid, in the order of attribution.found, with 0 or "?" for anything the
// tables lack. Every found pid must have an entry in attribution.owners, which at() requires.
// marks must be sorted by ascending pid for the binary search.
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
    proc.group = valueOr(tables.processGroups, pid, 0);
    if (auto ticks = tables.startTicks.find(pid); ticks != tables.startTicks.end()) proc.startTicks = ticks->second;
    if (auto mark = std::lower_bound(marks.begin(), marks.end(), pid, byPid); mark != marks.end() && mark->pid == pid)
      proc.markers = static_cast<const Proc::Markers&>(*mark);
    procs.push_back(std::move(proc));
  }
  return procs;
}

// Each record whose application owner is found becomes a helper of that owner and is removed from
// the list.
void foldApplicationHelpers(std::vector<Proc>& procs, const Scanner::Services& services) {
  std::unordered_map<std::int32_t, std::size_t> indexByPid;
  for (std::size_t i = 0; i < procs.size(); ++i) indexByPid[procs[i].pid] = i;
  // Folders are set from the search path and the home folder; executables are read lazily, as the
  // climbs need them.
  Executables executables{procs, services, {services.searchPath, services.home}, std::vector<bool>(procs.size())};
  std::set<std::size_t> folded;
  for (std::size_t i = 0; i < procs.size(); ++i) {
    const std::optional<std::size_t> owner = applicationOwner(executables, indexByPid, i);
    if (!owner) continue;
    procs[*owner].helpers.push_back({procs[i].pid, procs[i].command, procs[i].startTicks});
    folded.insert(i);
  }
  removeFolded(procs, folded);
}

// A wrapping shell that is not in envFound joins the first other record of its process group that
// neither wraps nor has been folded. Without such a record the shell stays, carrying the unwrapped
// command in wrapped.
void foldShellWrappers(std::vector<Proc>& procs, const std::unordered_set<std::int32_t>& envFound) {
  std::set<std::size_t> folded;
  for (std::size_t i = 0; i < procs.size(); ++i) {
    if (envFound.contains(procs[i].pid)) continue;
    auto inner = Scanner::unwrap(procs[i]);
    if (!inner) continue;
    std::optional<std::size_t> target;
    // The search stops at the first fitting record in list order.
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

// Only a process-group leader whose executable is exactly zsh, bash or sh, and whose command holds
// " eval '", counts as a wrapper. The text after that marker is taken up to the last "' <
// /dev/null", or else up to the last quote, or else to the end. Each '"'"' becomes ' and each \012
// becomes a space. For example, "... eval 'npm run dev' < /dev/null" gives "npm run dev". Empty
// text means no wrapper.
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
