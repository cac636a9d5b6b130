/*
 * Fakes the core's process look, killer and disk cleanup over one FakeWorld: each of Look, Killing
 * and Disks holds a reference to the world, answers from what the test put in it and records what
 * it was asked. A call named in outOfMemory throws std::bad_alloc. Terminate removes ended pids
 * from procs and running, so later looks and alive() see the change. Grouping runs the real
 * Scanner::group, with transcripts answered from looks.
 */
#include "fake_world.h"

#include "discovery/scanner.h"
#include "fakes/fake_transcripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <new>

namespace {

// What a terminate call leaves: the pids it signalled that are not survivors leave the table and
// the sessions; those in needsKill are reported as sent SIGKILL; those in alreadyGone are not
// signalled at all.
Killer::Outcome terminateIn(FakeWorld& world, const std::vector<Proc>& procs) {
  // Example: procs {10, 11}, survivors {11}, needsKill {11} gives signalled {10, 11} and forced
  // {11}, and only 10 leaves the table.
  std::set<std::int32_t> ended;
  Killer::Outcome outcome;
  for (const Proc& proc : procs) {
    if (world.alreadyGone.contains(proc.pid)) continue;
    outcome.signalled.push_back(proc.pid);
    if (!world.survivors.contains(proc.pid)) ended.insert(proc.pid);
    // needsKill is checked apart from survivors, so a pid in both is reported as forced yet stays
    // listed.
    if (world.needsKill.contains(proc.pid)) outcome.forced.push_back(proc.pid);
  }
  const auto isEnded = [&ended](const Proc& proc) { return ended.contains(proc.pid); };
  std::erase_if(world.procs, isEnded);
  // A session whose own process ended goes as a whole; the sessions that stay only lose ended pids
  // from their procs.
  std::erase_if(world.running, [&](const RunningSession& session) { return isEnded(session.process); });
  for (RunningSession& session : world.running) std::erase_if(session.procs, isEnded);
  return outcome;
}

// The call name must match an entry of outOfMemory exactly.
void mayRunOut(const FakeWorld& world, const char* call) {
  if (world.outOfMemory.contains(call)) throw std::bad_alloc();
}

}  // namespace

Observation FakeWorld::Look::observe() {
  ++world.scans;
  Observation observation;
  // A failing look returns before procs are copied and before whileLooking runs, so the hook fires
  // only on looks that saw.
  if (world.lookFailure) {
    observation.failure = world.lookFailure;
    return observation;
  }
  observation.procs = world.procs;
  observation.sessions = world.running;
  // The hook runs after the copy, so what it changes in the world shows only at the next look.
  if (world.whileLooking) world.whileLooking();
  return observation;
}

std::vector<SessionGroup> FakeWorld::Look::group(const std::vector<Proc>& list) {
  mayRunOut(world, "group");
  if (world.grouping) return world.grouping(list);
  FakeTranscripts transcripts;
  // A session with no entry in looks gets a default Info.
  transcripts.answer = [this](const std::string& session) {
    const auto look = world.looks.find(session);
    return look == world.looks.end() ? SessionInfo::Info{} : look->second;
  };
  return Scanner::group(list, transcripts);
}

// A listed session is kept only if running still has one with the same pid, session ID, status and
// statusSince; an idle session that has since turned busy is dropped.
std::vector<RunningSession> FakeWorld::Look::unchangedSessions(const std::vector<RunningSession>& sessions) {
  std::vector<RunningSession> kept;
  for (const RunningSession& listed : sessions)
    if (std::any_of(world.running.begin(), world.running.end(), [&listed](const RunningSession& now) {
          return now.process.pid == listed.process.pid && now.sessionID == listed.sessionID &&
                 now.status == listed.status && now.statusSince == listed.statusSince;
        }))
      kept.push_back(listed);
  return kept;
}

Killer::Outcome FakeWorld::Killing::terminate(const std::vector<Proc>& list, double grace) {
  EXPECT_EQ(grace, 2.0) << "every kill waits 2 s between SIGTERM and SIGKILL";
  mayRunOut(world, "terminate");
  // Recorded after the out-of-memory check, so a throwing terminate leaves no record.
  world.signalled.push_back(pidsOf(list));
  world.graces.push_back(grace);
  return terminateIn(world, list);
}

bool FakeWorld::Killing::alive(const Proc& proc) {
  const std::int32_t pid = proc.pid;
  // alreadyGone outranks survivors: such a pid counts as dead even when listed as surviving.
  if (world.alreadyGone.contains(pid)) return false;
  return world.survivors.contains(pid) ||
         std::any_of(world.procs.begin(), world.procs.end(), [pid](const Proc& listed) { return listed.pid == pid; });
}

Disk::Context FakeWorld::Disks::context(const Observation& observation) {
  ++world.contexts;
  // A failed observation yields a context carrying the same failure instead of world.context;
  // contexts is counted either way.
  if (observation.failure) {
    Disk::Context failed;
    failed.failure = observation.failure;
    return failed;
  }
  return world.context;
}

std::vector<DiskItem> FakeWorld::Disks::worktrees(const Disk::Context&) {
  mayRunOut(world, "worktrees");
  return world.worktrees;
}

std::vector<DiskItem> FakeWorld::Disks::caches() { return world.caches; }

std::vector<DiskItem> FakeWorld::Disks::scratch(const Disk::Context&) {
  ++world.scratchSearches;
  mayRunOut(world, "scratch");
  return world.scratch;
}

std::uint64_t FakeWorld::Disks::measure(const std::vector<std::string>& paths) {
  // Recorded before the out-of-memory check, so a throwing measure still shows; an empty list
  // records an empty string, and paths missing from sizes add 0.
  world.measured.push_back(paths.empty() ? std::string() : paths.front());
  mayRunOut(world, "measure");
  std::uint64_t total = 0;
  for (const std::string& path : paths)
    if (const auto size = world.sizes.find(path); size != world.sizes.end()) total += size->second;
  return total;
}

Disk::RemovalOutcome FakeWorld::Disks::remove(const DiskItem& item, const Disk::Context&) {
  // The ID is recorded even when the call then throws.
  world.removed.push_back(item.id);
  mayRunOut(world, "remove");
  if (world.removal) {
    std::optional<std::string> reason = world.removal(item);
    // changedTo is passed on only with a reason; a success carries no state.
    return {reason, reason ? world.changedTo : std::nullopt};
  }
  // Zeroing the sizes makes a later measurement of the removed item give 0.
  for (const std::string& path : item.paths) world.sizes[path] = 0;
  return {};
}

std::vector<std::int32_t> pidsOf(const std::vector<Proc>& procs) {
  std::vector<std::int32_t> pids;
  for (const Proc& proc : procs) pids.push_back(proc.pid);
  return pids;
}

std::vector<std::string> idsOf(const std::vector<DiskItem>& items) {
  std::vector<std::string> ids;
  for (const DiskItem& item : items) ids.push_back(item.id);
  return ids;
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
  // Its own process group: the group equals the pid.
  proc.group = pid;
  return proc;
}

RunningSession makeSession(std::int32_t pid, std::string session, std::optional<std::int64_t> idleFor,
                           TimeStamp now, std::int64_t age) {
  RunningSession running;
  // The session's process is alive, uses no memory and runs "claude".
  running.process = makeProc(pid, session, true, age, 0, "claude");
  running.sessionID = std::move(session);
  running.project = "project";
  if (idleFor) {
    running.status = RunningSession::Status::idle();
    // Example: idleFor 30 puts statusSince 30 s before now; a busy session leaves statusSince at
    // its default.
    running.statusSince = now - std::chrono::seconds(*idleFor);
  } else {
    running.status = RunningSession::Status::busy();
  }
  return running;
}

DiskItem makeItem(std::string id, DiskItem::Kind kind, std::optional<std::uint64_t> bytes) {
  DiskItem item;
  // The path is built from the ID before the ID is moved out.
  item.paths = {"/made-up/" + id};
  item.id = std::move(id);
  item.kind = kind;
  item.title = item.id;
  item.bytes = bytes;
  return item;
}
