// The store's real collaborators: the process scan, the killer, the disk cleanup, the user
// defaults, the autostart entry and the clocks. The executor and the scheduler come from the
// application, which owns the worker pool, the event loop and the timers.
#include "app/login_item.h"
#include "app/store_services.h"
#include "discovery/command_watch.h"
#include "discovery/killer.h"
#include "discovery/scanner.h"
#include "disk/caches.h"
#include "disk/disk_context.h"
#include "disk/folder_size.h"
#include "disk/removal.h"
#include "disk/scratch.h"
#include "disk/worktrees.h"
#include "platform/own_process.h"
#include "platform/signals.h"

StoreServices systemStoreServices(Executor executor, Scheduler scheduler) {
  StoreServices services;
  services.scan = [] { return Scanner::scan(); };
  services.group = [](const std::vector<Proc>& procs) { return Scanner::group(procs); };
  services.sessions = [](const std::vector<Proc>& procs) { return Scanner::sessions(procs); };
  services.terminate = [](const std::vector<Proc>& procs, double grace) { Killer::terminate(procs, grace); };
  services.alive = [](std::int32_t pid) { return platform::alive(pid); };

  services.context = [] { return Disk::context(); };
  services.worktrees = [](const Disk::Context& context) { return Disk::worktrees(context); };
  services.caches = [] { return Disk::cachesFound(); };
  services.scratch = [](const Disk::Context& context) { return Disk::scratch(context); };
  services.remove = [](const DiskItem& item, const Disk::Context& context) { return Disk::remove(item, context); };
  services.measure = [](const std::vector<std::string>& paths) { return FolderSize::measure(paths); };

  services.defaults = &platform::Defaults::standard();
  services.keepCommandGroups = [] { CommandWatch::shared().keeps = true; };
  services.setLoginItem = [](bool on) { return LoginItem::standard().set(on); };
  services.loginItemEnabled = [] { return LoginItem::standard().enabled(); };
  services.sleepClock = [] { return platform::sinceBoot(); };
  services.home = Disk::home();
  services.now = [] { return std::chrono::system_clock::now(); };
  services.executor = std::move(executor);
  services.scheduler = std::move(scheduler);
  return services;
}
