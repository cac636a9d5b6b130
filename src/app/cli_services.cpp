// The command line's real collaborators: the process scan and killer, the clock, and the disk
// cleanup, all called directly and synchronously.
#include "app/cli.h"

#include "discovery/killer.h"
#include "discovery/scanner.h"
#include "disk/caches.h"
#include "disk/folder_size.h"
#include "disk/removal.h"
#include "disk/scratch.h"
#include "disk/worktrees.h"
#include "platform/signals.h"

#include <chrono>
#include <thread>

namespace CLI {

Services Services::real() {
  Services services;
  services.scan = [] { return Scanner::scan(); };
  services.group = [](const std::vector<Proc>& procs) { return Scanner::group(procs); };
  services.sessions = [](const std::vector<Proc>& procs) { return Scanner::sessions(procs); };
  services.terminate = [](const std::vector<Proc>& procs, double grace) { return Killer::terminate(procs, grace); };
  services.alive = [](std::int32_t pid) { return platform::alive(pid); };
  services.now = [] { return std::chrono::system_clock::now(); };
  services.sleep = [](double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); };

  services.context = [] { return Disk::context(); };
  services.worktrees = [](const Disk::Context& context) { return Disk::worktrees(context); };
  services.caches = [] { return Disk::cachesFound(); };
  services.scratch = [](const Disk::Context& context) { return Disk::scratch(context); };
  services.measure = [](const std::vector<std::string>& paths) { return FolderSize::measure(paths); };
  services.remove = [](const DiskItem& item, const Disk::Context& context) { return Disk::remove(item, context); };
  return services;
}

}  // namespace CLI
