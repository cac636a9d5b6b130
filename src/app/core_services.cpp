#include "app/core_services.h"

#include "discovery/killer.h"
#include "discovery/scanner.h"
#include "disk/caches.h"
#include "disk/folder_size.h"
#include "disk/scratch.h"
#include "disk/worktrees.h"

#include <chrono>
#include <iterator>

CoreServices systemCoreServices() {
  CoreServices core;
  core.observe = [] { return Scanner::observe(); };
  core.group = [](const std::vector<Proc>& procs) { return Scanner::group(procs); };
  core.unchangedSessions = [](const std::vector<RunningSession>& sessions) { return Scanner::unchanged(sessions); };
  core.terminate = [](const std::vector<Proc>& procs, double grace) { return Killer::terminate(procs, grace); };
  core.alive = [](const Proc& proc) { return Killer::stillThere(proc); };
  core.now = [] { return std::chrono::system_clock::now(); };

  core.context = [](const Observation& observation) { return Disk::context(observation); };
  core.worktrees = [](const Disk::Context& context) { return Disk::worktrees(context); };
  core.caches = [] { return Disk::cachesFound(); };
  core.scratch = [](const Disk::Context& context) { return Disk::scratch(context); };
  core.measure = [](const std::vector<std::string>& paths) { return FolderSize::measure(paths); };
  core.remove = [](const DiskItem& item, const Disk::Context& context) { return Disk::removeItem(item, context); };
  return core;
}

std::vector<DiskItem> worktreesAndCaches(const CoreServices& core, const Disk::Context& context) {
  std::vector<DiskItem> items = core.worktrees(context);
  std::vector<DiskItem> caches = core.caches();
  items.insert(items.end(), std::make_move_iterator(caches.begin()), std::make_move_iterator(caches.end()));
  return items;
}
