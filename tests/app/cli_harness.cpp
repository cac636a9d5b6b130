#include "cli_harness.h"

#include <algorithm>
#include <sstream>

namespace {

// One group per session and worktree, in the order their first process comes, as the real
// grouping does for processes that arrive oldest first.
std::vector<SessionGroup> groupLike(const std::vector<Proc>& procs, const std::map<std::string, GroupLook>& looks) {
  std::vector<SessionGroup> groups;
  for (const Proc& proc : procs) {
    const std::string id = proc.sessionID + "\n" + (proc.worktree ? proc.worktree->root : "");
    auto found = std::find_if(groups.begin(), groups.end(), [&](const SessionGroup& group) { return group.id == id; });
    if (found == groups.end()) {
      const auto look = looks.find(proc.sessionID);
      SessionGroup group{id, proc.sessionID, look == looks.end() ? "unknown project" : look->second.project,
                         look == looks.end() ? std::nullopt : look->second.title, proc.worktree, {}};
      found = groups.insert(groups.end(), group);
    }
    found->procs.push_back(proc);
  }
  return groups;
}

}  // namespace

CLI::Services CliWorld::services() {
  CLI::Services services;
  services.scan = [this] {
    ++scans;
    return procs;
  };
  services.group = [this](const std::vector<Proc>& some) { return groupLike(some, looks); };
  services.sessions = [this](const std::vector<Proc>&) { return sessions; };
  services.terminate = [this](const std::vector<Proc>& some, double grace) {
    std::vector<std::int32_t> pids, killed;
    for (const Proc& proc : some) {
      pids.push_back(proc.pid);
      if (needsKill.contains(proc.pid)) killed.push_back(proc.pid);
    }
    terminated.push_back(pids);
    graces.push_back(grace);
    return killed;
  };
  services.alive = [this](std::int32_t pid) { return survivors.contains(pid); };
  services.now = [this] { return now; };
  services.sleep = [this](double seconds) { slept.push_back(seconds); };

  services.context = [this] {
    ++contexts;
    return context;
  };
  services.worktrees = [this](const Disk::Context&) { return worktrees; };
  services.caches = [this] { return caches; };
  services.scratch = [this](const Disk::Context&) {
    ++scratchSearches;
    return scratch;
  };
  services.measure = [this](const std::vector<std::string>& paths) {
    measured.push_back(paths);
    const auto size = paths.empty() ? sizes.end() : sizes.find(paths.front());
    return size == sizes.end() ? std::uint64_t{0} : size->second;
  };
  services.remove = [this](const DiskItem& item, const Disk::Context&) {
    removed.push_back(item.id);
    return removalFailure;
  };
  return services;
}

CliWorld::Result CliWorld::run(const std::vector<std::string>& arguments) {
  std::ostringstream out;
  const int status = CLI::run(arguments, out, services());
  return {status, out.str()};
}

Proc process(std::int32_t pid, const std::string& session, bool alive, const std::string& command,
             std::int64_t age, std::uint64_t memory) {
  Proc proc;
  proc.pid = pid;
  proc.ppid = 1;
  proc.sessionID = session;
  proc.sessionAlive = alive;
  proc.command = command;
  proc.age = age;
  proc.memory = memory;
  return proc;
}
