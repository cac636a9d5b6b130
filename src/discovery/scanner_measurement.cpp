// What each record costs and where it works: memory, working folder, listening ports, worktree.
#include "discovery/scan_tables.h"

#include <unordered_map>

namespace scanning {
namespace {

void addMemory(std::vector<Proc>& procs, const Scanner::Services& services) {
  for (Proc& proc : procs) {
    proc.memory = services.measures.footprint(proc.pid);
    for (const Proc::Helper& helper : proc.helpers) proc.memory += services.measures.footprint(helper.pid);
  }
}

// The kernel's link rather than what a listing prints, which carries error texts and " (deleted)".
void addWorkingFolders(std::vector<Proc>& procs, const Scanner::Services& services) {
  for (Proc& proc : procs) proc.cwd = services.measures.workingFolder(proc.pid);
}

// Leftovers of one session mostly share a folder: each folder is looked up once per scan.
void addWorktrees(std::vector<Proc>& procs, const Scanner::Services& services) {
  std::unordered_map<std::string, std::optional<Worktree>> found;
  for (Proc& proc : procs) {
    if (proc.cwd.empty()) continue;
    auto [entry, fresh] = found.try_emplace(proc.cwd);
    if (fresh) entry->second = services.measures.worktree(proc.cwd);
    proc.worktree = entry->second;
  }
}

}  // namespace

std::optional<std::string> measure(std::vector<Proc>& procs, const Scanner::Services& services) {
  if (procs.empty()) return std::nullopt;
  addMemory(procs, services);
  addWorkingFolders(procs, services);
  if (std::optional<std::string> failure = addPorts(procs, services)) return failure;
  addWorktrees(procs, services);
  return std::nullopt;
}

}  // namespace scanning
