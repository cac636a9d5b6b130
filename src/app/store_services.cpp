// The store's real collaborators: the core's, the user defaults, the autostart entry and the sleep
// clock. The executor and the scheduler come from the application, which owns the worker pool,
// the event loop and the timers.
#include "app/store_services.h"

#include "discovery/command_watch.h"
#include "disk/disk_context.h"
#include "platform/login_item.h"
#include "platform/own_process.h"

StoreServices systemStoreServices(Executor executor, Scheduler scheduler) {
  StoreServices services;
  services.core = systemCoreServices();
  services.defaults = &platform::Defaults::standard();
  services.keepCommandGroups = [] { CommandWatch::shared().keeps = true; };
  services.setLoginItem = [](bool on) { return platform::LoginItem::standard().set(on); };
  services.loginItemEnabled = [] { return platform::LoginItem::standard().enabled(); };
  services.sleepClock = [] { return platform::sinceBoot(); };
  services.home = Disk::home();
  services.executor = std::move(executor);
  services.scheduler = std::move(scheduler);
  return services;
}
