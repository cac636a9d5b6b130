// The store's real collaborators: the user defaults, the autostart entry and the sleep clock. The
// core, the executor and the scheduler come from the application, which owns the look at the
// machine, the worker pool, the event loop and the timers.
#include "app/store_services.h"

#include "disk/disk_context.h"
#include "platform/defaults.h"
#include "platform/login_item.h"
#include "platform/own_process.h"

StoreServices systemStoreServices(CoreServices core, Executor executor, Scheduler scheduler) {
  StoreServices services{core};
  services.defaults = &platform::Defaults::standard();
  services.setLoginItem = [](bool on) { return platform::LoginItem::standard().set(on); };
  services.loginItemEnabled = [] { return platform::LoginItem::standard().enabled(); };
  services.sleepClock = [] { return platform::sinceBoot(); };
  services.home = Disk::home();
  services.executor = std::move(executor);
  services.scheduler = std::move(scheduler);
  return services;
}
