#pragma once
// The value records passed around for processes and sessions.
#include "discovery/worktree.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using TimeStamp = std::chrono::system_clock::time_point;

struct Proc {
  // A process folded into its owner; killed and measured with it.
  struct Helper {
    std::int32_t pid = 0;
    std::string command;
    bool operator==(const Helper&) const = default;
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
  std::string path;                       // executable as the process table names it
  std::vector<Helper> helpers;
  std::int32_t group = 0;                 // process-group ID
  std::optional<std::string> wrapped;     // the inner command of a shell wrapper
  std::optional<Worktree> worktree;

  bool operator==(const Proc&) const = default;

  std::string executable() const;
  std::string shortCommand() const;

 private:
  std::optional<std::string> arguments() const;
};

struct RunningSession {
  struct Status {
    enum class Kind { other, busy, idle, unknown };
    Kind kind = Kind::unknown;
    std::string text;  // only for other

    static Status busy() { return {Kind::busy, {}}; }
    static Status idle() { return {Kind::idle, {}}; }
    static Status unknown() { return {Kind::unknown, {}}; }
    static Status other(std::string text) { return {Kind::other, std::move(text)}; }
    bool operator==(const Status&) const = default;
  };

  Proc process;  // the session's own claude process; identity is process.pid
  std::optional<std::string> sessionID;
  std::string project;
  std::optional<std::string> title;
  Status status;
  std::optional<TimeStamp> statusSince;
  std::vector<Proc> procs;  // its live processes at least 60 s old

  std::uint64_t memory() const;
  // Whole seconds idle, present only while idle with a known time; never negative.
  std::optional<std::int64_t> idleSeconds(TimeStamp now) const;
};

struct SessionGroup {
  std::string id;  // sessionID + "\n" + worktree root (or nothing)
  std::string sessionID;
  std::string project;
  std::optional<std::string> title;
  std::optional<Worktree> worktree;
  std::vector<Proc> procs;  // oldest first
};

template <>
struct std::hash<Proc::Helper> {
  std::size_t operator()(const Proc::Helper& helper) const noexcept;
};
template <>
struct std::hash<Proc> {
  std::size_t operator()(const Proc& proc) const noexcept;
};
