#pragma once
// One process as a scan sees it, identified by its pid.
#include "discovery/worktree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct Proc {
  // A process folded into its owner; killed and measured with it.
  struct Helper {
    std::int32_t pid = 0;
    std::string command;
    std::optional<std::uint64_t> startTicks;  // as in Proc
    bool operator==(const Helper&) const = default;
  };
  // What its environment said when the scan read it, never the text itself: a kill goes ahead only
  // while it still says so.
  struct Markers {
    bool hidden = false;      // nothing to read: not inspectable, or empty
    bool claudeCode = false;  // CLAUDECODE=1
    std::optional<std::string> session;     // CLAUDE_CODE_SESSION_ID, with the marker only
    std::optional<std::int32_t> claudePid;  // CLAUDE_PID, with the marker only
    bool operator==(const Markers&) const = default;
  };

  std::int32_t pid = 0;
  std::int32_t ppid = 0;
  std::int64_t age = 0;                   // seconds since start
  std::string sessionID = "no-session";
  bool sessionAlive = false;
  std::string command = "?";
  std::string cwd;
  std::vector<std::string> ports;         // listening TCP ports, decimal, in the order found
  std::uint64_t memory = 0;               // footprint in bytes, helpers included
  // The executable's path (/proc/PID/exe) where the scan read it: of a record whose parent or child
  // is a record too. Empty for the others; their names come from the command.
  std::string path;
  std::vector<Helper> helpers;
  std::int32_t group = 0;                 // process-group ID
  std::optional<std::string> wrapped;     // the inner command of a shell wrapper
  std::optional<Worktree> worktree;
  // When the process started, in clock ticks since boot: with the pid, what tells it apart from a
  // later process that got the same pid. Absent when it could not be read.
  std::optional<std::uint64_t> startTicks;
  // Absent where the scan did not read the environment (a claude process).
  std::optional<Markers> markers;

  bool operator==(const Proc&) const = default;

  std::string executable() const;
  std::string shortCommand() const;

 private:
  std::optional<std::string> arguments() const;
};

template <>
struct std::hash<Proc::Helper> {
  std::size_t operator()(const Proc::Helper& helper) const noexcept;
};
template <>
struct std::hash<Proc::Markers> {
  std::size_t operator()(const Proc::Markers& markers) const noexcept;
};
template <>
struct std::hash<Proc> {
  std::size_t operator()(const Proc& proc) const noexcept;
};
