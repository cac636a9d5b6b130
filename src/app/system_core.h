#pragma once
// The core over this machine for one run of the program: the look at /proc with the
// process-group watcher it feeds, the killer, the wall clock and the disk cleanup. The application
// makes one and hands it to its store; the command line makes its own for its run. It must outlive
// every task that uses it.
#include "app/core_services.h"
#include "discovery/command_watch.h"
#include "discovery/system_scan.h"

namespace platform {
class Defaults;
}

class SystemCore final : public ProcessLook, public ProcessKiller, public WallClock, public DiskCleanup {
 public:
  // What becomes of the command groups the watcher records: the application keeps them in the
  // defaults after each look, so that they outlive a restart; the command line only reads them.
  enum class Records { kept, readOnly };

  SystemCore(platform::Defaults* defaults, Records records);
  SystemCore(const SystemCore&) = delete;
  SystemCore& operator=(const SystemCore&) = delete;

  CoreServices services() { return {*this, *this, *this, *this}; }

  Observation observe() override;
  std::vector<SessionGroup> group(const std::vector<Proc>& procs) override;
  std::vector<RunningSession> unchangedSessions(const std::vector<RunningSession>& sessions) override;

  Killer::Outcome terminate(const std::vector<Proc>& procs, double grace) override;
  bool alive(const Proc& proc) override;

  TimeStamp now() const override;

  Disk::Context context(const Observation& observation) override;
  std::vector<DiskItem> worktrees(const Disk::Context& context) override;
  std::vector<DiskItem> caches() override;
  std::vector<DiskItem> scratch(const Disk::Context& context) override;
  std::uint64_t measure(const std::vector<std::string>& paths) override;
  Disk::RemovalOutcome remove(const DiskItem& item, const Disk::Context& context) override;

 private:
  CommandWatch m_watch;
  SystemScan m_scan;
};
