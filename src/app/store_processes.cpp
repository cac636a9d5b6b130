// The process side of the store: the refresh cycle, the kills, the freed banner, the automatic
// ending of idle sessions and the values derived from the lists. Overlapping requests fold through
// flags and sets of pids, never locks.
#include "app/store.h"
#include "app/store_services.h"

#include "common/shortage.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <unordered_set>
#include <utility>

namespace {

constexpr double kGrace = 2.0;  // seconds between SIGTERM and SIGKILL
constexpr std::chrono::seconds kBannerTime{15};

// Idle sessions first, longest idle first; then the rest, the oldest own process first. Idle
// seconds and ages are whole seconds, which a refresh rounds one way and the next the other: the
// exact time each went idle, and of equal ages the lower pid (which started first), keep two
// sessions in the same order in every refresh.
std::vector<RunningSession> sortSessions(std::vector<RunningSession> sessions, TimeStamp now) {
  const auto idleSince = [now](const RunningSession& session) -> std::optional<TimeStamp> {
    if (!session.idleSeconds(now)) return std::nullopt;
    return session.statusSince;
  };
  std::sort(sessions.begin(), sessions.end(), [&idleSince](const RunningSession& a, const RunningSession& b) {
    const auto idleA = idleSince(a), idleB = idleSince(b);
    if (idleA.has_value() != idleB.has_value()) return idleA.has_value();
    if (idleA && *idleA != *idleB) return *idleA < *idleB;
    if (a.process.age != b.process.age) return a.process.age > b.process.age;
    return a.process.pid < b.process.pid;
  });
  return sessions;
}

// The groups without the given processes; a group left empty goes.
std::vector<SessionGroup> without(const std::set<std::int32_t>& gone, std::vector<SessionGroup> groups) {
  std::vector<SessionGroup> kept;
  for (SessionGroup& group : groups) {
    std::erase_if(group.procs, [&gone](const Proc& proc) { return gone.count(proc.pid) > 0; });
    if (!group.procs.empty()) kept.push_back(std::move(group));
  }
  return kept;
}

// The automatic ending's sessions whose record no longer says what the look said (resumed, or
// ended, since) are spared: their processes leave the targets. Gives how many of them the ending
// counted (those whose own process is among the targets).
std::int64_t spareChanged(const CoreServices& core, const std::vector<RunningSession>& sessions,
                          std::vector<Proc>& targets) {
  std::set<std::int32_t> unchanged;
  for (const RunningSession& session : core.look.unchangedSessions(sessions)) unchanged.insert(session.process.pid);
  std::set<std::int32_t> spared;
  std::int64_t counted = 0;
  for (const RunningSession& session : sessions) {
    if (unchanged.count(session.process.pid) > 0) continue;
    const std::int32_t own = session.process.pid;
    counted += std::any_of(targets.begin(), targets.end(), [own](const Proc& proc) { return proc.pid == own; });
    spared.insert(own);
    for (const Proc& proc : session.procs) spared.insert(proc.pid);
  }
  std::erase_if(targets, [&spared](const Proc& proc) { return spared.count(proc.pid) > 0; });
  return counted;
}

}  // namespace

struct Store::KillDone {
  // Each process this kill was asked to end, once, unless another kill was ending it already.
  std::vector<Proc> toEnd;
  std::vector<Proc> gone;  // those it signalled that are no longer there afterwards
  std::optional<AutoEnding> automatic;
  // Sessions of the automatic ending that it did not signal: found changed, or left for want of a
  // thread.
  std::int64_t spared = 0;
  std::uint64_t checked = 0;  // the place among the looks of the check of what is gone
};

Store::LookTime Store::beginLook(const CoreServices& core, std::atomic<std::uint64_t>& looks) {
  return LookTime{++looks, core.clock.now()};
}

Store::Scan Store::digest(const CoreServices& core, Observation observation, LookTime taken) {
  Scan result;
  result.taken = taken;
  if (observation.failure) {
    result.failure = std::move(observation.failure);
    return result;
  }
  const std::vector<Proc>& procs = observation.procs;
  std::vector<Proc> closed;
  std::copy_if(procs.begin(), procs.end(), std::back_inserter(closed),
               [](const Proc& proc) { return !proc.sessionAlive; });
  result.orphans = core.look.group(closed);
  result.sessions = sortSessions(std::move(observation.sessions), core.clock.now());

  std::unordered_set<std::string> listed;
  for (const RunningSession& session : result.sessions)
    if (session.sessionID) listed.insert(*session.sessionID);
  std::vector<Proc> open;
  std::copy_if(procs.begin(), procs.end(), std::back_inserter(open), [&](const Proc& proc) {
    return proc.sessionAlive && proc.age >= kMinLiveAge && listed.count(proc.sessionID) == 0;
  });
  result.live = core.look.group(open);
  return result;
}

void Store::refresh() {
  if (m_scanning) {
    m_rescanWhenDone = true;
    return;
  }
  publish(m_scanning, true);
  const bool started = m_services->executor.detached(Priority::utility, [core = m_services->core, looks = m_looks,
                                                                       back = back()] {
    Scan result = lookAt(core, *looks);
    back.post([result = std::move(result)](Store& store) mutable { store.scanned(std::move(result)); });
  });
  if (!started) scanned(failedScan(shortage::kThread, beginLook(m_services->core, *m_looks)));
}

Store::Scan Store::lookAt(const CoreServices& core, std::atomic<std::uint64_t>& looks) {
  const LookTime taken = beginLook(core, looks);
  Scan result;
  // Memory that ran out while the look was sorted fails it as one that ran out while it looked.
  if (auto shortage = cutShort([&] { result = digest(core, core.look.observe(), taken); }))
    result = failedScan(*shortage, taken);
  return result;
}

Store::Scan Store::failedScan(std::string reason, LookTime taken) {
  Scan failed;
  failed.failure = std::move(reason);
  failed.taken = taken;
  return failed;
}

void Store::scanned(Scan scan) {
  publishScan(std::move(scan));
  publish(m_scanning, false);
  if (m_rescanWhenDone) {
    m_rescanWhenDone = false;
    refresh();
  }
}

void Store::publishScan(Scan scan) {
  // A look that began before the one the store acted on last is older news, whichever road it
  // came by: it is dropped whole, and nothing is ended on its word.
  if (scan.taken.order < m_shownLook) return;
  m_shownLook = scan.taken.order;
  // A failed look saw nothing: the lists it would empty stay as the last good look left them.
  if (scan.failure) {
    publish(m_lookFailure, std::move(scan.failure));
    return;
  }
  animated([&] {
    publish(m_orphans, std::move(scan.orphans));
    publish(m_live, std::move(scan.live));
    publish(m_sessions, std::move(scan.sessions));
  });
  publish(m_lastScan, std::optional<TimeStamp>(scan.taken.wall));
  if (m_lookFailure) publish(m_lookFailure, std::optional<std::string>());
  if (m_endsIdleSessions) endIdleAutomatically();
}

void Store::timerTick() {
  m_autoEndSurvivors.clear();
  refresh();
}

void Store::endIdleAutomatically() {
  std::vector<RunningSession> idle = idleSessions();
  std::erase_if(idle, [this](const RunningSession& session) {
    return m_autoEndSurvivors.count(session.process.pid) > 0;
  });
  const auto count = std::count_if(idle.begin(), idle.end(), [this](const RunningSession& session) {
    return m_killing.count(session.process.pid) == 0;
  });
  if (count == 0) return;
  AutoEnding ending{idle, AutoEnd{static_cast<std::int64_t>(count), m_services->core.clock.now()}, m_lastAutoEnd};
  publish(m_lastAutoEnd, std::optional<AutoEnd>(ending.record));
  kill(endingList(idle), std::move(ending));
}

// Each session's own process (never spared by a pattern), then its unprotected processes.
std::vector<Proc> Store::endingList(const std::vector<RunningSession>& idle) const {
  std::vector<Proc> procs;
  for (const RunningSession& session : idle) {
    procs.push_back(session.process);
    for (const Proc& proc : session.procs)
      if (!isProtected(proc)) procs.push_back(proc);
  }
  return procs;
}

void Store::kill(const std::vector<Proc>& procs) { kill(procs, std::nullopt); }

void Store::kill(const SessionGroup& session) {
  std::vector<Proc> procs;
  for (const Proc& proc : session.procs)
    if (!isProtected(proc)) procs.push_back(proc);
  kill(procs);
}

void Store::kill(const RunningSession& running) { kill(endingList({running})); }

void Store::killIdleSessions() { kill(endingList(idleSessions())); }

void Store::kill(const std::vector<Proc>& procs, std::optional<AutoEnding> automatic) {
  // A pid already being ended, or listed twice, is signalled once.
  std::set<std::int32_t> killing = m_killing;
  KillDone done;
  done.automatic = std::move(automatic);
  for (const Proc& proc : procs)
    if (killing.insert(proc.pid).second) done.toEnd.push_back(proc);
  if (done.toEnd.empty()) return;
  publish(m_killing, std::move(killing));

  KillDone unstarted = done;
  const bool started = m_services->executor.detached(Priority::userInitiated, [core = m_services->core,
                                                                              looks = m_looks,
                                                                              done = std::move(done),
                                                                              back = back()]() mutable {
    // Only a process that was signalled can have been killed: one already gone freed nothing now.
    // A kill cut short by a shortage counts only what it saw go.
    cutShort([&] {
      // The records are read right before the signals: a session resumed since the look is spared.
      std::vector<Proc> targets = done.toEnd;
      if (done.automatic) done.spared = spareChanged(core, done.automatic->sessions, targets);
      const Killer::Outcome outcome = targets.empty() ? Killer::Outcome{} : core.killer.terminate(targets, kGrace);
      const std::set<std::int32_t> signalled(outcome.signalled.begin(), outcome.signalled.end());
      for (const Proc& proc : targets)
        if (signalled.count(proc.pid) > 0 && !core.killer.alive(proc)) done.gone.push_back(proc);
    });
    done.checked = ++*looks;
    back.post([done = std::move(done)](Store& store) mutable { store.killed(std::move(done)); });
  });
  // No thread to kill on: nothing was signalled, and the refresh that follows says why. An
  // automatic ending spared every session it counted.
  if (!started) {
    if (unstarted.automatic) unstarted.spared = unstarted.automatic->record.count;
    killed(std::move(unstarted));
  }
}

void Store::killed(KillDone done) {
  std::set<std::int32_t> killing = m_killing;
  for (const Proc& proc : done.toEnd) killing.erase(proc.pid);
  publish(m_killing, std::move(killing));

  std::set<std::int32_t> gone;
  std::uint64_t bytes = 0;
  for (const Proc& proc : done.gone) {
    gone.insert(proc.pid);
    bytes += proc.memory;
  }
  if (!gone.empty()) {
    // The lists now say what the kill found: a look begun before it may still list the dead.
    m_shownLook = std::max(m_shownLook, done.checked);
    announceFreed(bytes, static_cast<std::int64_t>(gone.size()));
    animated([&] {
      publish(m_orphans, without(gone, m_orphans));
      publish(m_live, without(gone, m_live));
      std::vector<RunningSession> sessions = m_sessions;
      std::erase_if(sessions, [&gone](const RunningSession& session) { return gone.count(session.process.pid) > 0; });
      for (RunningSession& session : sessions)
        std::erase_if(session.procs, [&gone](const Proc& proc) { return gone.count(proc.pid) > 0; });
      publish(m_sessions, std::move(sessions));
    });
  }
  if (done.automatic) {
    for (const Proc& proc : done.toEnd)
      if (gone.count(proc.pid) == 0) m_autoEndSurvivors.insert(proc.pid);
    if (done.spared > 0) countSpared(*done.automatic, done.spared);
  }
  refresh();
}

// What the automatic ending spared was not ended: the record of it says so, unless a later ending
// has replaced it.
void Store::countSpared(const AutoEnding& ending, std::int64_t spared) {
  if (m_lastAutoEnd != ending.record) return;
  const std::int64_t ended = ending.record.count - spared;
  publish(m_lastAutoEnd, ended > 0 ? std::optional<AutoEnd>(AutoEnd{ended, ending.record.date}) : ending.before);
}

void Store::announceFreed(std::uint64_t bytes, std::int64_t count) {
  const Freed banner{(m_freed ? m_freed->bytes : 0) + bytes, (m_freed ? m_freed->count : 0) + count,
                     m_services->core.clock.now()};
  publish(m_freed, std::optional<Freed>(banner));
  m_services->scheduler.at(m_services->sleepClock() + kBannerTime, [banner, back = back()] {
    back.run([&banner](Store& store) {
      if (store.m_freed == banner) store.publish(store.m_freed, std::optional<Freed>());
    });
  });
}

std::int64_t Store::orphanCount() const { return static_cast<std::int64_t>(processCount(m_orphans)); }

std::uint64_t Store::orphanMemory() const { return processMemory(m_orphans); }

std::vector<Proc> Store::killableOrphans() const {
  std::vector<Proc> procs;
  for (const SessionGroup& group : m_orphans)
    for (const Proc& proc : group.procs)
      if (!isProtected(proc)) procs.push_back(proc);
  return procs;
}

std::vector<RunningSession> Store::idleSessions() const {
  // Saturated, so that no assigned limit can overflow the product.
  const std::int64_t limit = std::min(m_idleLimitMinutes, INT64_MAX / 60) * 60;
  const TimeStamp now = m_services->core.clock.now();
  std::vector<RunningSession> idle;
  for (const RunningSession& session : m_sessions)
    if (const std::optional<std::int64_t> seconds = session.idleSeconds(now); seconds && *seconds >= limit)
      idle.push_back(session);
  return idle;
}
