#pragma once
// The core's collaborators, shared by the command line and the store: the look at the processes,
// the killer, the wall clock and the disk cleanup. The looks, kills and disk calls block: the
// store makes them on worker threads, several at once, the command line on its only thread. Each
// is a small interface, so that tests hand in a made-up world and the compiler holds it whole.
#include "discovery/killer.h"
#include "discovery/observation.h"
#include "discovery/process.h"
#include "discovery/running_session.h"
#include "discovery/session_group.h"
#include "discovery/time_stamp.h"
#include "disk/disk_context.h"
#include "disk/disk_item.h"
#include "disk/removal_outcome.h"

#include <cstdint>
#include <string>
#include <vector>

class ProcessLook {
 public:
  virtual ~ProcessLook() = default;
  // One walk of the process table: the scan's processes and the open sessions, or its failure.
  virtual Observation observe() = 0;
  // By session and worktree, with the projects and titles the transcripts give.
  virtual std::vector<SessionGroup> group(const std::vector<Proc>& procs) = 0;
  // Of the open sessions, those whose record, read again now, says what the look said of them.
  virtual std::vector<RunningSession> unchangedSessions(const std::vector<RunningSession>& sessions) = 0;
};

class ProcessKiller {
 public:
  virtual ~ProcessKiller() = default;
  // Which pids were signalled, and which of them outlived the grace and were sent SIGKILL.
  virtual Killer::Outcome terminate(const std::vector<Proc>& procs, double grace) = 0;
  // Signal 0 reaches the process, or is refused only for lack of permission; a zombie is gone, and
  // so is a process that started after the scanned one and took its pid.
  virtual bool alive(const Proc& proc) = 0;
};

class WallClock {
 public:
  virtual ~WallClock() = default;
  virtual TimeStamp now() const = 0;
};

class DiskCleanup {
 public:
  virtual ~DiskCleanup() = default;
  // What the look says is in use.
  virtual Disk::Context context(const Observation& observation) = 0;
  virtual std::vector<DiskItem> worktrees(const Disk::Context& context) = 0;
  virtual std::vector<DiskItem> caches() = 0;
  virtual std::vector<DiskItem> scratch(const Disk::Context& context) = 0;
  virtual std::uint64_t measure(const std::vector<std::string>& paths) = 0;
  // No reason on success; a worktree found changed also says how it stands now.
  virtual Disk::RemovalOutcome remove(const DiskItem& item, const Disk::Context& context) = 0;
};

// What the core's users hold: references to collaborators that outlive them and every task they
// start.
struct CoreServices {
  ProcessLook& look;
  ProcessKiller& killer;
  WallClock& clock;
  DiskCleanup& disk;
};

// What a disk scan lists and then measures: the context's worktrees, then the caches. Scratch
// items come from their own search, already measured, and are listed after these.
std::vector<DiskItem> worktreesAndCaches(DiskCleanup& disk, const Disk::Context& context);
