#pragma once
// The process table in one pass over /proc: every process's parent, group, task name, state and
// start, and for the processes of one user what they run. Each file is read once, but the stat of
// a considered process, or of one whose folder had to be opened after a guess, twice (to tell a
// reused pid); a process that ends while the pass runs is left out, never an error.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct ProcessRow {
  std::int32_t pid = 0;
  std::int32_t parent = 0;
  std::int32_t group = 0;
  std::string name;              // the kernel's task name (at most 15 bytes), as it stands
  char state = '?';
  std::uint64_t startTicks = 0;  // clock ticks since boot
  // Where its environment lies in its memory (0 where the kernel does not show it): a new program
  // (exec) gets a new one, so with the pid and the start it tells one program from the next.
  std::uint64_t environmentStart = 0;
  std::uint64_t environmentEnd = 0;
  // Page faults so far, minor and major (fields 10 and 12). They never go down, and an exec always
  // adds some (the kernel writes the new program's stack, which then runs): while they stand
  // still, the process has run no new program.
  std::uint64_t faults = 0;
  bool users = false;            // its real user is the one asked for
  // The arguments, each ended by NUL, as the kernel gives them; only where asked for. Empty for a
  // kernel thread and a zombie.
  std::optional<std::string> commandLine;
  // Where its standard output and error go (targets of fd 1 and 2, empty when unreadable); only
  // where asked for.
  std::optional<std::array<std::string, 2>> outputs;

  bool zombie() const { return state == 'Z' || state == 'X'; }
  bool operator==(const ProcessRow&) const = default;
};

// The clocks when the table was read, to turn start ticks into ages and dates.
struct ProcessClock {
  double uptime = 0;          // seconds since boot, sleep included
  std::int64_t bootTime = 0;  // seconds since 1970 at boot, whole as /proc/stat's btime
  std::int64_t ticksPerSecond = 100;
  bool operator==(const ProcessClock&) const = default;
};

struct ProcessTable {
  std::vector<ProcessRow> rows;  // in the order /proc lists them: ascending pid
  ProcessClock clock;
  // Why the pass could not finish (no descriptor left, the listing broke off): the rows are then
  // not the whole table and must not be taken for it.
  std::optional<std::string> failure;
};

// What to read of one of the user's processes before its stat, by its pid alone.
struct Prefetch {
  bool commandLine = false;
  bool outputs = false;
};

struct TableRequest {
  std::uint32_t userId = 0;
  // Which processes to keep, asked once a process's stat is read (its user not known yet): nothing
  // more is read of the others. Empty: every process.
  std::function<bool(const ProcessRow&)> considers;
  // Of that user's processes: whose environment to hand to `environment`, and then (asked after
  // `environment` has seen the process) whose command line and output links to read. Each may be
  // empty: nobody's.
  std::function<bool(const ProcessRow&)> wantsEnvironment;
  // Sees the environment (entries each ended by NUL; empty when hidden or unreadable) during the
  // call only: the text is another process's secrets and is dropped right after.
  std::function<void(const ProcessRow&, std::string_view environment)> environment;
  std::function<bool(const ProcessRow&)> wantsCommandLine;
  std::function<bool(const ProcessRow&)> wantsOutputs;
  // A guess, before a process's stat is read, of which of the two above will be wanted (what the
  // last look found of its pid). A guess that holds spares opening the process's folder: the stat
  // and what the guess names are read by the pid's path, and reading the stat after the rest
  // proves that the pid held the same process all along. What turns out not wanted is dropped;
  // what is wanted but was not guessed, and every environment, is read through the folder. No
  // guess (a pid not seen before, or an empty function): the process is read through its folder.
  std::function<std::optional<Prefetch>(std::int32_t pid)> prefetch;
  std::string root = "/proc";  // a made-up folder in tests
  // A table is taken only from the kernel's process file system, and only when it shows our own
  // process: an empty folder or another file system mounted over /proc (some sandboxes), or the
  // /proc of another pid namespace, would pass for a machine where nothing runs. Tests of a
  // made-up folder clear it.
  bool kernelOnly = true;
};

// A table that could not be read whole carries its failure.
ProcessTable readProcessTable(const TableRequest& request);
// The row of the process pid with its command line, read as the pass reads it, every file through
// one folder descriptor; its user is not asked (`users` stays false). Absent once it is gone.
std::optional<ProcessRow> processRow(std::int32_t pid, const std::string& root = "/proc");
// Hands the environment of the process pid (entries each ended by NUL; empty when hidden or
// unreadable) to see, during the call only, and leaves nothing of it in memory. False when the
// process is gone or the read could not be made.
bool processEnvironment(std::int32_t pid, const std::function<void(std::string_view environment)>& see,
                        const std::string& root = "/proc");
// The clocks now.
ProcessClock processClock();
// The real user ID on the "Uid:" line of a /proc/PID/status text.
std::optional<std::uint32_t> realUserId(std::string_view status);

}  // namespace platform
