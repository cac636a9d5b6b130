/*
 * Implements SystemCore's four roles by passing each call to the Scanner, Killer, Disk and
 * FolderSize functions. Process looks go through m_scan, which is built over m_watch, and only
 * observe, group and unchangedSessions read that scan state. Each other method forwards its
 * arguments and returns the result unchanged.
 */
#include "app/system_core.h"

#include "discovery/scanner.h"
#include "disk/caches.h"
#include "disk/folder_size.h"
#include "disk/removal.h"
#include "disk/scratch.h"
#include "disk/worktrees.h"

#include <chrono>

// m_watch is declared before m_scan, so it is built first and is ready when the scan is handed it;
// only Records::kept tells the watcher to keep its records.
SystemCore::SystemCore(platform::Defaults* defaults, Records records)
    : m_watch(CommandWatch::system(defaults, records == Records::kept)), m_scan(m_watch) {}

Observation SystemCore::observe() { return Scanner::observe(m_scan.services()); }

std::vector<SessionGroup> SystemCore::group(const std::vector<Proc>& procs) {
  return Scanner::group(procs, m_scan.transcripts());
}

std::vector<RunningSession> SystemCore::unchangedSessions(const std::vector<RunningSession>& sessions) {
  return Scanner::unchanged(sessions, m_scan.services());
}

Killer::Outcome SystemCore::terminate(const std::vector<Proc>& procs, double grace) {
  return Killer::terminate(procs, grace);
}

bool SystemCore::alive(const Proc& proc) { return Killer::stillThere(proc); }

TimeStamp SystemCore::now() const { return std::chrono::system_clock::now(); }

Disk::Context SystemCore::context(const Observation& observation) { return Disk::context(observation); }

std::vector<DiskItem> SystemCore::worktrees(const Disk::Context& context) { return Disk::worktrees(context); }

std::vector<DiskItem> SystemCore::caches() { return Disk::cachesFound(); }

std::vector<DiskItem> SystemCore::scratch(const Disk::Context& context) { return Disk::scratch(context); }

std::uint64_t SystemCore::measure(const std::vector<std::string>& paths) { return FolderSize::measure(paths); }

Disk::RemovalOutcome SystemCore::remove(const DiskItem& item, const Disk::Context& context) {
  return Disk::removeItem(item, context);
}
