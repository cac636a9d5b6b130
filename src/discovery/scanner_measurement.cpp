// What each record costs and where it works: memory, working folder, listening ports, worktree.
#include "common/text.h"
#include "discovery/scan_tables.h"

#include <algorithm>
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

// A record's ports are those of its own process and of its helpers, by ascending pid and then in
// the order of each one's descriptors, each port once.
void addPorts(std::vector<Proc>& procs, const Scanner::Services& services) {
  std::vector<std::int32_t> pids;
  for (const Proc& proc : procs) {
    pids.push_back(proc.pid);
    for (const Proc::Helper& helper : proc.helpers) pids.push_back(helper.pid);
  }
  const auto listening = services.measures.listeningPorts(pids);
  if (listening.empty()) return;
  for (Proc& proc : procs) {
    std::vector<std::int32_t> own{proc.pid};
    for (const Proc::Helper& helper : proc.helpers) own.push_back(helper.pid);
    std::sort(own.begin(), own.end());
    for (std::int32_t pid : own) {
      auto ports = listening.find(pid);
      if (ports == listening.end()) continue;
      for (std::uint16_t port : ports->second)
        if (std::string text = decimal(port); std::find(proc.ports.begin(), proc.ports.end(), text) == proc.ports.end())
          proc.ports.push_back(std::move(text));
    }
  }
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

void measure(std::vector<Proc>& procs, const Scanner::Services& services) {
  if (procs.empty()) return;
  addMemory(procs, services);
  addWorkingFolders(procs, services);
  addPorts(procs, services);
  addWorktrees(procs, services);
}

}  // namespace scanning
