#pragma once
// The command-line mode: six words that list, kill, measure or remove what Claude Code sessions
// left behind, then end the program, without a store, a status item or a window. Everything is
// written to the given stream, one whole line at a time; nothing goes to standard error.
#include "discovery/process.h"
#include "discovery/running_session.h"
#include "discovery/session_group.h"
#include "discovery/time_stamp.h"
#include "disk/disk_context.h"
#include "disk/disk_item.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace CLI {

// Everything the words ask of the system, so that tests can hand in a made-up one.
struct Services {
  std::function<std::vector<Proc>()> scan;
  std::function<std::vector<SessionGroup>(const std::vector<Proc>& procs)> group;
  std::function<std::vector<RunningSession>(const std::vector<Proc>& procs)> sessions;
  // Returns the pids that outlived the grace and were sent SIGKILL.
  std::function<std::vector<std::int32_t>(const std::vector<Proc>& procs, double grace)> terminate;
  // Signal 0 reaches the process, or is refused only for lack of permission; a zombie is gone.
  std::function<bool(std::int32_t pid)> alive;
  std::function<TimeStamp()> now;
  // Blocks the calling thread; never asked for more than an hour at once.
  std::function<void(double seconds)> sleep;

  std::function<Disk::Context()> context;
  std::function<std::vector<DiskItem>(const Disk::Context& context)> worktrees;
  std::function<std::vector<DiskItem>()> caches;
  std::function<std::vector<DiskItem>(const Disk::Context& context)> scratch;
  std::function<std::uint64_t(const std::vector<std::string>& paths)> measure;
  // Absent on success, else the reason.
  std::function<std::optional<std::string>(const DiskItem& item, const Disk::Context& context)> remove;

  // The real scan, killer, clock and disk cleanup.
  static Services real();
};

// arguments: the word first, then its operands. Returns the exit status: 1 after the error line of
// a bad or unknown operand, 0 for every other outcome.
int run(const std::vector<std::string>& arguments, std::ostream& out, const Services& services);
// On standard output with the real services.
int run(const std::vector<std::string>& arguments);

}  // namespace CLI
