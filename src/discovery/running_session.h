#pragma once
// One open Claude Code session, identified by the pid of its own claude process.
#include "discovery/process.h"
#include "discovery/time_stamp.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// Seconds a process of an open session must have run to be listed as one of its processes (or, in
// the store, as a live one): younger ones may still be the session's tools at work.
inline constexpr std::int64_t kMinLiveAge = 60;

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
  std::vector<Proc> procs;  // its live processes at least kMinLiveAge old

  bool operator==(const RunningSession&) const = default;

  std::uint64_t memory() const;
  // Whole seconds idle, present only while idle with a known time; never negative.
  std::optional<std::int64_t> idleSeconds(TimeStamp now) const;
};
