#pragma once
// One made-up machine for everything the core does, shared by the command line's and the store's
// tests: a process table, open sessions, a killer, a clock and a disk that the test sets up, and
// records of what was asked. The grouping is the real one over the project names and titles the
// test gives, so the fakes cannot drift from its order.
#include "app/core_services.h"
#include "discovery/session_info.h"
#include "fakes/fake_time.h"

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

// What the world holds, and what it was asked.
struct WorldState {
  FakeTime time;  // the wall clock the core reads

  // The process side.
  std::vector<Proc> procs;                           // what each scan finds
  std::vector<RunningSession> running;               // what the open sessions are
  std::map<std::string, SessionInfo::Info> looks;    // project and title by session ID
  // Replaces the real grouping when set.
  std::function<std::vector<SessionGroup>(const std::vector<Proc>&)> grouping;
  std::set<std::int32_t> needsKill;   // outlive SIGTERM: the killer reports them as sent SIGKILL
  std::set<std::int32_t> survivors;   // outlive every kill; the others leave the table when signalled
  // Gone by the time the killer opens them (ended, or their pid reused): never signalled, though
  // the table still lists them.
  std::set<std::int32_t> alreadyGone;
  std::optional<std::string> lookFailure;  // every look fails with this reason while set
  std::function<void()> whileLooking;      // runs at the end of every look, once it has seen
  // The core's calls that run out of memory (throw std::bad_alloc) while named here: "group",
  // "terminate", "worktrees", "scratch", "measure", "remove".
  std::set<std::string> outOfMemory;
  std::vector<std::vector<std::int32_t>> signalled;  // pids of each terminate call
  std::vector<double> graces;                        // and its grace
  int scans = 0;

  // The disk side.
  Disk::Context context;
  std::vector<DiskItem> worktrees;
  std::vector<DiskItem> caches;
  std::vector<DiskItem> scratch;
  std::map<std::string, std::uint64_t> sizes;  // by path; a measurement adds up an item's paths
  std::vector<std::string> measured;           // first path of each measurement, in order
  int contexts = 0;
  int scratchSearches = 0;
  // What a removal does; when not set it empties the item's paths and succeeds.
  std::function<std::optional<std::string>(const DiskItem&)> removal;
  std::optional<DiskItem::State> changedTo;  // what a removal that gave a reason found the item to be
  std::vector<std::string> removed;
};

struct FakeWorld : WorldState {
  FakeWorld() = default;
  // A copy holds what the original holds, and its core is its own.
  FakeWorld(const FakeWorld& other) : WorldState(other) {}
  FakeWorld& operator=(const FakeWorld& other) {
    WorldState::operator=(other);
    return *this;
  }

  // The core over this world; it refers to the world, which must outlive it.
  CoreServices core() { return {m_look, m_killer, time, m_disk}; }

 private:
  struct Look final : ProcessLook {
    FakeWorld& world;
    explicit Look(FakeWorld& of) : world(of) {}
    Observation observe() override;
    std::vector<SessionGroup> group(const std::vector<Proc>& procs) override;
    // A session's record is what running says of it now.
    std::vector<RunningSession> unchangedSessions(const std::vector<RunningSession>& sessions) override;
  };
  struct Killing final : ProcessKiller {
    FakeWorld& world;
    explicit Killing(FakeWorld& of) : world(of) {}
    Killer::Outcome terminate(const std::vector<Proc>& procs, double grace) override;
    bool alive(const Proc& proc) override;
  };
  struct Disks final : DiskCleanup {
    FakeWorld& world;
    explicit Disks(FakeWorld& of) : world(of) {}
    Disk::Context context(const Observation& observation) override;
    std::vector<DiskItem> worktrees(const Disk::Context& context) override;
    std::vector<DiskItem> caches() override;
    std::vector<DiskItem> scratch(const Disk::Context& context) override;
    std::uint64_t measure(const std::vector<std::string>& paths) override;
    Disk::RemovalOutcome remove(const DiskItem& item, const Disk::Context& context) override;
  };
  Look m_look{*this};
  Killing m_killer{*this};
  Disks m_disk{*this};
};

// The pids of the processes, in their order.
std::vector<std::int32_t> pidsOf(const std::vector<Proc>& procs);
// The IDs of the items, in their order.
std::vector<std::string> idsOf(const std::vector<DiskItem>& items);
// A process of the user for one-line tables: its own process group, parent 1.
Proc makeProc(std::int32_t pid, std::string session, bool alive, std::int64_t age = 600,
              std::uint64_t memory = 0, std::string command = "node server.js");
// An open session of project "project", idle for idleFor seconds before now, else busy.
RunningSession makeSession(std::int32_t pid, std::string session, std::optional<std::int64_t> idleFor,
                           TimeStamp now, std::int64_t age = 3600);
// A disk item at the one path "/made-up/<id>", titled by its ID.
DiskItem makeItem(std::string id, DiskItem::Kind kind, std::optional<std::uint64_t> bytes = std::nullopt);
