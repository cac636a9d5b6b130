#include "fake_world.h"

#include "discovery/scanner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

namespace {

// What a terminate call leaves: the pids it signalled that are not survivors leave the table and
// the sessions; those in needsKill are reported as sent SIGKILL; those in alreadyGone are not
// signalled at all.
Killer::Outcome terminateIn(FakeWorld& world, const std::vector<Proc>& procs) {
  std::set<std::int32_t> ended;
  Killer::Outcome outcome;
  for (const Proc& proc : procs) {
    if (world.alreadyGone.contains(proc.pid)) continue;
    outcome.signalled.push_back(proc.pid);
    if (!world.survivors.contains(proc.pid)) ended.insert(proc.pid);
    if (world.needsKill.contains(proc.pid)) outcome.forced.push_back(proc.pid);
  }
  const auto isEnded = [&ended](const Proc& proc) { return ended.contains(proc.pid); };
  std::erase_if(world.procs, isEnded);
  std::erase_if(world.running, [&](const RunningSession& session) { return isEnded(session.process); });
  for (RunningSession& session : world.running) std::erase_if(session.procs, isEnded);
  return outcome;
}

void mayRunOut(const FakeWorld& world, const char* call) {
  if (world.outOfMemory.contains(call)) throw std::bad_alloc();
}

}  // namespace

CoreServices FakeWorld::core() {
  CoreServices core;
  core.observe = [this] {
    ++scans;
    Observation observation;
    if (lookFailure) {
      observation.failure = lookFailure;
      return observation;
    }
    observation.procs = procs;
    observation.sessions = running;
    if (whileLooking) whileLooking();
    return observation;
  };
  // A session's record is what running says of it now.
  core.unchangedSessions = [this](const std::vector<RunningSession>& sessions) {
    std::vector<RunningSession> kept;
    for (const RunningSession& listed : sessions)
      if (std::any_of(running.begin(), running.end(), [&listed](const RunningSession& now) {
            return now.process.pid == listed.process.pid && now.sessionID == listed.sessionID &&
                   now.status == listed.status && now.statusSince == listed.statusSince;
          }))
        kept.push_back(listed);
    return kept;
  };
  core.group = [this](const std::vector<Proc>& list) {
    mayRunOut(*this, "group");
    if (grouping) return grouping(list);
    Scanner::Services lookups;
    lookups.lookup = [this](const std::vector<std::string>& sessionIDs) {
      return SessionInfo::lookupEach(sessionIDs, [this](const std::string& session) {
        const auto look = looks.find(session);
        return look == looks.end() ? SessionInfo::Info{} : look->second;
      });
    };
    return Scanner::group(list, lookups);
  };
  core.terminate = [this](const std::vector<Proc>& list, double grace) {
    EXPECT_EQ(grace, 2.0) << "every kill waits 2 s between SIGTERM and SIGKILL";
    mayRunOut(*this, "terminate");
    signalled.push_back(pidsOf(list));
    graces.push_back(grace);
    return terminateIn(*this, list);
  };
  core.alive = [this](const Proc& proc) {
    const std::int32_t pid = proc.pid;
    if (alreadyGone.contains(pid)) return false;
    return survivors.contains(pid) ||
           std::any_of(procs.begin(), procs.end(), [pid](const Proc& listed) { return listed.pid == pid; });
  };
  core.now = [this] { return time.now(); };

  core.context = [this](const Observation& observation) {
    ++contexts;
    if (observation.failure) {
      Disk::Context failed;
      failed.failure = observation.failure;
      return failed;
    }
    return context;
  };
  core.worktrees = [this](const Disk::Context&) {
    mayRunOut(*this, "worktrees");
    return worktrees;
  };
  core.caches = [this] { return caches; };
  core.scratch = [this](const Disk::Context&) {
    ++scratchSearches;
    mayRunOut(*this, "scratch");
    return scratch;
  };
  core.measure = [this](const std::vector<std::string>& paths) {
    measured.push_back(paths.empty() ? std::string() : paths.front());
    mayRunOut(*this, "measure");
    std::uint64_t total = 0;
    for (const std::string& path : paths)
      if (const auto size = sizes.find(path); size != sizes.end()) total += size->second;
    return total;
  };
  core.remove = [this](const DiskItem& item, const Disk::Context&) -> Disk::RemovalOutcome {
    removed.push_back(item.id);
    mayRunOut(*this, "remove");
    if (removal) {
      std::optional<std::string> reason = removal(item);
      return {reason, reason ? changedTo : std::nullopt};
    }
    for (const std::string& path : item.paths) sizes[path] = 0;
    return {};
  };
  return core;
}

std::vector<std::int32_t> pidsOf(const std::vector<Proc>& procs) {
  std::vector<std::int32_t> pids;
  for (const Proc& proc : procs) pids.push_back(proc.pid);
  return pids;
}

Proc makeProc(std::int32_t pid, std::string session, bool alive, std::int64_t age, std::uint64_t memory,
              std::string command) {
  Proc proc;
  proc.pid = pid;
  proc.ppid = 1;
  proc.sessionID = std::move(session);
  proc.sessionAlive = alive;
  proc.age = age;
  proc.memory = memory;
  proc.command = std::move(command);
  proc.group = pid;
  return proc;
}

RunningSession makeSession(std::int32_t pid, std::string session, std::optional<std::int64_t> idleFor,
                           TimeStamp now, std::int64_t age) {
  RunningSession running;
  running.process = makeProc(pid, session, true, age, 0, "claude");
  running.sessionID = std::move(session);
  running.project = "project";
  if (idleFor) {
    running.status = RunningSession::Status::idle();
    running.statusSince = now - std::chrono::seconds(*idleFor);
  } else {
    running.status = RunningSession::Status::busy();
  }
  return running;
}

DiskItem makeItem(std::string id, DiskItem::Kind kind, std::optional<std::uint64_t> bytes) {
  DiskItem item;
  item.paths = {"/made-up/" + id};
  item.id = std::move(id);
  item.kind = kind;
  item.title = item.id;
  item.bytes = bytes;
  return item;
}
