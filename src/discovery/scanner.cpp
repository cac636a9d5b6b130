// The scan: the process table is read, each process attributed to the session that started it,
// folded into the records shown, and measured.
#include "discovery/command_watch.h"
#include "discovery/scan_tables.h"
#include "platform/bounded_probe.h"
#include "platform/proc_fs.h"
#include "platform/programs.h"
#include "platform/user.h"
#include "platform/worker_process.h"

namespace scanning {
namespace {

// What the fallbacks work from, and whether the table could be read at all.
struct Listings {
  Tables tables;
  bool complete = false;
};

Listings readListings(const Scanner::Services& services) {
  Listings listings;
  std::size_t all = readProcessTable(
      services.run(services.ps, {"-A", "-o", "pid=,ppid=,pgid=,comm="}, {}), listings.tables);
  std::string user = decimal(services.userId);
  std::size_t mine = readUserProcesses(
      services.run(services.ps, {"ww", "-U", user, "-o", "pid=,etime=,command="}, {}),
      listings.tables);
  listings.complete = all > 0 && mine > 0;
  // An ended claude that nobody reaped still shows in the table under its name.
  noteZombies(namedClaudes(listings.tables), services, listings.tables);
  return listings;
}

Attribution attribute(Listings& listings, const Scanner::Services& services) {
  Tables& tables = listings.tables;
  Attribution attribution;
  ClaudeCheck claudes(tables, services);
  std::string user = decimal(services.userId);
  readEnvironments(
      services.run(services.ps, {"eww", "-U", user, "-o", "pid=,ppid=,etime=,command="}, {}),
      tables, services.ownPid, claudes, attribution, services.frontPid);
  // A zombie shows no environment; only the hidden ones need asking.
  noteZombies({attribution.hiddenPids.begin(), attribution.hiddenPids.end()}, services, tables);
  auto sessions = claudeSessions(tables, Scanner::records(userClaudes(tables), services));
  auto others = candidates(tables, services.ownPid, services.frontPid);
  // A failed ps run would make every saved command group look dead; the watcher keeps its records.
  if (listings.complete) {
    if (services.settle) services.settle(tables.processGroups, runningAges(tables));
    if (services.watch) services.watch(sessions);
  }
  Fallbacks context{tables, sessions, others, services.ownPid};
  attributeByOutputFile(context, services, attribution);
  attributeByWatcher(context, services, claudes, attribution);
  propagate(context, attribution);
  joinOpenSessions(context, services, claudes, attribution);
  return attribution;
}

std::optional<Scanner::WatchedGroup> watchedGroup(std::int32_t group) {
  const std::optional<CommandWatch::Command> command = CommandWatch::shared().command(group);
  if (!command) return std::nullopt;
  return Scanner::WatchedGroup{command->session, command->claude};
}

// A working folder on a mount that stopped answering must not stop the scan: a process whose
// folder does not answer in time has no worktree.
std::optional<Worktree> boundedWorktree(const std::string& folder) {
  return platform::boundedProbe("worktree " + folder, [folder] { return Worktree::containing(folder); })
      .value_or(std::nullopt);
}

Scanner::Services makeRealServices() {
  Scanner::Services services;
  services.run = Shell::run;
  services.fdPath = platform::fdPath;
  services.workingFolder = platform::workingFolder;
  services.footprint = platform::footprint;
  services.startTicks = platform::startTicks;
  services.state = platform::processState;
  services.worktree = boundedWorktree;
  services.lookup = SessionInfo::lookup;
  services.settle = [](const auto& groups, const auto& ages) { CommandWatch::shared().settle(groups, ages); };
  services.watch = [](const auto& sessions) { CommandWatch::shared().watch(sessions); };
  services.command = watchedGroup;
  services.ownPid = platform::ownPid();
  services.frontPid = platform::frontPid();
  services.userId = platform::userId();
  services.home = platform::homeFolder();
  services.lsof = platform::lsofPath().value_or("");
  return services;
}

}  // namespace
}  // namespace scanning

namespace Scanner {

const Services& realServices() {
  // Made on first use and never destroyed, like the watcher it leads to.
  static const Services* const services = new Services(scanning::makeRealServices());
  return *services;
}

std::vector<Proc> scan(const Services& services) {
  scanning::Listings listings = scanning::readListings(services);
  scanning::Attribution attribution = scanning::attribute(listings, services);
  if (attribution.found.empty()) return {};
  std::vector<Proc> procs = scanning::makeRecords(listings.tables, attribution, services);
  scanning::foldBundleHelpers(procs);
  scanning::foldShellWrappers(procs, attribution.envFound);
  scanning::measure(procs, services);
  return procs;
}

std::vector<Proc> scan() { return scan(realServices()); }

}  // namespace Scanner
