#pragma once
// The processes of one session in one git worktree: a card of the Leftover tab, a block of the
// command line's listing.
#include "discovery/process.h"
#include "discovery/worktree.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct SessionGroup {
  std::string id;  // sessionID + "\n" + worktree root (or nothing)
  std::string sessionID;
  std::string project;
  std::optional<std::string> title;
  std::optional<Worktree> worktree;
  std::vector<Proc> procs;  // oldest first

  bool operator==(const SessionGroup&) const = default;
};

// The processes of all the groups, and the memory they hold together.
std::size_t processCount(const std::vector<SessionGroup>& groups);
std::uint64_t processMemory(const std::vector<SessionGroup>& groups);
