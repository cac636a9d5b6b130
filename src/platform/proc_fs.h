#pragma once
// Readers of /proc for one process. Each degrades to an empty value when the process is gone or
// unreadable; none throws.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The kernel's name of a process (the task name, at most 15 bytes, as ps's comm column shows it)
// and its state letter.
struct ProcessState {
  std::string name;
  char state = '?';
  // Ended, and waiting for its parent to reap it: it runs nothing, holds no memory and cannot be
  // signalled away.
  bool zombie() const { return state == 'Z' || state == 'X'; }
  bool operator==(const ProcessState&) const = default;
};

// The program a process runs, as /proc/PID/exe names it, and the start of the process that held
// the pid while the link was read: with the start a caller tells whether the pid still held the
// process it knew.
struct ExecutableLink {
  std::string path;
  std::uint64_t startTicks = 0;
  bool operator==(const ExecutableLink&) const = default;
};

// (RssAnon + VmSwap) x 1024 from /proc/PID/status; 0 when unreadable.
std::uint64_t footprint(std::int32_t pid);
// Target of /proc/PID/cwd without the kernel's " (deleted)" suffix; empty on error.
std::string workingFolder(std::int32_t pid);
// The kernel's " (deleted)" after a program whose file was removed or replaced is dropped (the
// folder is what matters, and telling it apart from a file so named would mean reaching a file
// system that may not answer). Absent when the process is gone or may not be inspected.
std::optional<ExecutableLink> executableLink(std::int32_t pid);
// Direct children from /proc/PID/task/*/children, else by scanning parents; at most 1,024.
std::vector<std::int32_t> childPids(std::int32_t pid);
// Process-group ID; absent when the process is gone.
std::optional<std::int32_t> processGroup(std::int32_t pid);
// Start time in clock ticks since boot (field 22 of /proc/PID/stat).
std::optional<std::uint64_t> startTicks(std::int32_t pid);
// Fields 2 and 3 of /proc/PID/stat; absent when the process is gone or unreadable.
std::optional<ProcessState> processState(std::int32_t pid);

}  // namespace platform
