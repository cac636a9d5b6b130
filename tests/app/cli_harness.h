#pragma once
// A made-up world for the command line: the scan, grouping, sessions, killer, clock and disk
// cleanup answer from fields the test fills in, and record what they were asked.
#include "app/cli.h"

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// How the fake grouping shows a session's groups.
struct GroupLook {
  std::string project;
  std::optional<std::string> title;
};

struct CliWorld {
  std::vector<Proc> procs;
  std::map<std::string, GroupLook> looks;  // by session ID
  std::vector<RunningSession> sessions;
  std::set<std::int32_t> needsKill;        // outlive SIGTERM
  std::set<std::int32_t> survivors;        // still alive after the kill
  TimeStamp now = TimeStamp(std::chrono::seconds(1'700'000'000));

  Disk::Context context;
  std::vector<DiskItem> worktrees, caches, scratch;
  std::map<std::string, std::uint64_t> sizes;  // by an item's first path
  std::optional<std::string> removalFailure;

  // What was asked.
  int scans = 0;
  int contexts = 0;
  int scratchSearches = 0;
  std::vector<std::vector<std::int32_t>> terminated;
  std::vector<double> graces;
  std::vector<double> slept;
  std::vector<std::vector<std::string>> measured;
  std::vector<std::string> removed;

  struct Result {
    int status = 0;
    std::string out;
  };
  Result run(const std::vector<std::string>& arguments);
  CLI::Services services();
};

// A process of a session, for one-line table rows.
Proc process(std::int32_t pid, const std::string& session, bool alive, const std::string& command,
             std::int64_t age = 120, std::uint64_t memory = 0);
