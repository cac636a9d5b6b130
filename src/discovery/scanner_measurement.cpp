// What each record costs and where it works: memory, working folder, listening ports, worktree.
#include "discovery/scan_tables.h"

#include <algorithm>

namespace scanning {
namespace {

void addMemory(std::vector<Proc>& procs, const Scanner::Services& services) {
  for (Proc& proc : procs) {
    proc.memory = services.footprint(proc.pid);
    for (const Proc::Helper& helper : proc.helpers) proc.memory += services.footprint(helper.pid);
  }
}

// From /proc rather than lsof, whose name lines carry error texts and " (deleted)".
void addWorkingFolders(std::vector<Proc>& procs, const Scanner::Services& services) {
  for (Proc& proc : procs) proc.cwd = services.workingFolder(proc.pid);
}

// One lsof run for the ports of every record and helper. "-b" keeps lsof from stat-ing mount
// points and files, which waits for ever on a mount that stopped answering; sockets need none of it.
void addPorts(std::vector<Proc>& procs, const Scanner::Services& services) {
  if (services.lsof.empty()) return;
  std::vector<std::int32_t> pids;
  for (const Proc& proc : procs) {
    pids.push_back(proc.pid);
    for (const Proc::Helper& helper : proc.helpers) pids.push_back(helper.pid);
  }
  std::string output = services.run(
      services.lsof, {"-nP", "-iTCP", "-sTCP:LISTEN", "-a", "-p", joinedPids(pids), "-Fpn", "-b"}, {});
  readPorts(output, indexWithHelpers(procs), procs);
}

void addWorktrees(std::vector<Proc>& procs, const Scanner::Services& services) {
  for (Proc& proc : procs)
    if (!proc.cwd.empty()) proc.worktree = services.worktree(proc.cwd);
}

}  // namespace

std::unordered_map<std::int32_t, std::size_t> indexWithHelpers(const std::vector<Proc>& procs) {
  std::unordered_map<std::int32_t, std::size_t> index;
  for (std::size_t i = 0; i < procs.size(); ++i) {
    index[procs[i].pid] = i;
    for (const Proc::Helper& helper : procs[i].helpers) index[helper.pid] = i;
  }
  return index;
}

void readPorts(std::string_view output, const std::unordered_map<std::int32_t, std::size_t>& index,
               std::vector<Proc>& procs) {
  Proc* current = nullptr;
  for (std::string_view line : lines(output)) {
    if (line[0] == 'p') {
      auto pid = Scanner::processID(line.substr(1));
      auto it = pid ? index.find(*pid) : index.end();
      current = it == index.end() ? nullptr : &procs[it->second];
    } else if (line[0] == 'n' && current) {
      std::string_view port = line;
      while (port.ends_with(':')) port.remove_suffix(1);
      if (std::size_t colon = port.rfind(':'); colon != std::string_view::npos)
        port = port.substr(colon + 1);
      if (std::find(current->ports.begin(), current->ports.end(), port) == current->ports.end())
        current->ports.emplace_back(port);
    }
  }
}

void measure(std::vector<Proc>& procs, const Scanner::Services& services) {
  if (procs.empty()) return;
  addMemory(procs, services);
  addWorkingFolders(procs, services);
  addPorts(procs, services);
  addWorktrees(procs, services);
}

}  // namespace scanning
