#pragma once
// The core's collaborators, one bag for the command line and the store: the look at the processes,
// its grouping, the killer, the wall clock and the disk cleanup. The scans, kills
// and disk calls block: the store makes them on worker threads, the command line on its only
// thread. Tests hand in a made-up world instead.
#include "discovery/killer.h"
#include "discovery/observation.h"
#include "discovery/process.h"
#include "discovery/running_session.h"
#include "discovery/session_group.h"
#include "discovery/time_stamp.h"
#include "disk/disk_context.h"
#include "disk/disk_item.h"
#include "disk/removal.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct CoreServices {
  // One walk of the process table: the scan's processes and the open sessions, or its failure.
  std::function<Observation()> observe;
  std::function<std::vector<SessionGroup>(const std::vector<Proc>& procs)> group;
  // Of the open sessions, those whose record, read again now, says what the look said of them.
  std::function<std::vector<RunningSession>(const std::vector<RunningSession>& sessions)> unchangedSessions;
  // Which pids were signalled, and which of them outlived the grace and were sent SIGKILL.
  std::function<Killer::Outcome(const std::vector<Proc>& procs, double grace)> terminate;
  // Signal 0 reaches the process, or is refused only for lack of permission; a zombie is gone, and
  // so is a process that started after the scanned one and took its pid.
  std::function<bool(const Proc& proc)> alive;
  std::function<TimeStamp()> now;  // the wall clock

  // What the look says is in use, for the disk cleanup.
  std::function<Disk::Context(const Observation& observation)> context;
  std::function<std::vector<DiskItem>(const Disk::Context& context)> worktrees;
  std::function<std::vector<DiskItem>()> caches;
  std::function<std::vector<DiskItem>(const Disk::Context& context)> scratch;
  std::function<std::uint64_t(const std::vector<std::string>& paths)> measure;
  // No reason on success; a worktree found changed also says how it stands now.
  std::function<Disk::RemovalOutcome(const DiskItem& item, const Disk::Context& context)> remove;
};

// The real scan, grouping, killer, clock and disk cleanup.
CoreServices systemCoreServices();

// What a disk scan lists and then measures: the context's worktrees, then the caches. Scratch
// items come from their own search, already measured, and are listed after these.
std::vector<DiskItem> worktreesAndCaches(const CoreServices& core, const Disk::Context& context);
