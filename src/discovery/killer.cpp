#include "discovery/killer.h"

#include "discovery/scan_tables.h"
#include "platform/proc_fs.h"
#include "platform/process_table.h"
#include "platform/signals.h"

#include <chrono>
#include <csignal>
#include <thread>
#include <utility>

namespace Killer {

namespace {

using Clock = std::chrono::steady_clock;
using platform::ProcessHandle;

constexpr auto kGraceStep = std::chrono::milliseconds(100);
constexpr auto kWaitStep = std::chrono::milliseconds(50);
constexpr double kAfterKill = 1.0;          // seconds for SIGKILL survivors to go
constexpr double kHelpersOwnExit = 1.0;     // seconds helpers get to exit by themselves

// A process we may signal: its handle was opened before it was found to be the one the scan saw.
struct Target {
  const Proc* proc;
  ProcessHandle handle;
};

// What its environment says now, as the scan reads it; absent when it cannot be read.
std::optional<Proc::Markers> markersNow(std::int32_t pid) {
  std::optional<Proc::Markers> said;
  platform::processEnvironment(pid, [&said](std::string_view environment) { said = scanning::markersOf(environment); });
  return said;
}

// The check before any signal: the same start time, the command line as the scan shows it (the
// scan's own rendering, so equal means equal) and, where the scan read them, the same markers: a
// program run since in the same process, with the same command line, may belong to another
// session now. What /proc says is read after the handle was opened and counts only when the
// handle is still alive afterwards: then the pid was that process's while it was read, not a
// newer one's. A zombie is no longer alive.
bool isSame(const ProcessHandle& handle, std::optional<std::uint64_t> startTicks, const std::string& command,
            const std::optional<Proc::Markers>& markers = std::nullopt) {
  if (!startTicks) return false;
  const std::optional<platform::ProcessRow> row = platform::processRow(handle.pid());
  if (!row || row->startTicks != *startTicks || scanning::shownCommand(*row) != command) return false;
  if (markers && markersNow(handle.pid()) != markers) return false;
  return handle.alive();
}

std::optional<ProcessHandle> openIfSame(std::int32_t pid, std::optional<std::uint64_t> startTicks,
                                        const std::string& command,
                                        const std::optional<Proc::Markers>& markers = std::nullopt) {
  auto handle = ProcessHandle::open(pid);
  if (!handle || !isSame(*handle, startTicks, command, markers)) return std::nullopt;
  return handle;
}

bool anyAlive(const std::vector<const ProcessHandle*>& handles) {
  for (const ProcessHandle* handle : handles) {
    if (handle->alive()) return true;
  }
  return false;
}

// Waits until none of the processes is alive or the time is up, looking every step.
void waitForEnd(const std::vector<const ProcessHandle*>& handles, double seconds, Clock::duration step) {
  const auto start = Clock::now();
  while (std::chrono::duration<double>(Clock::now() - start).count() < seconds) {
    if (!anyAlive(handles)) return;
    std::this_thread::sleep_for(step);
  }
}

std::vector<Target> targetsOf(const std::vector<Proc>& procs) {
  std::vector<Target> targets;
  for (const Proc& proc : procs) {
    if (auto handle = openIfSame(proc.pid, proc.startTicks, proc.command, proc.markers))
      targets.push_back({&proc, std::move(*handle)});
  }
  return targets;
}

std::vector<const ProcessHandle*> handlesOf(const std::vector<Target>& targets) {
  std::vector<const ProcessHandle*> handles;
  for (const Target& target : targets) handles.push_back(&target.handle);
  return handles;
}

// Helpers of the ended targets get a second to exit with their owner, then SIGKILL, never SIGTERM.
// The helpers of a target that still runs are left alone.
void sweepHelpers(const std::vector<Target>& targets) {
  std::vector<std::pair<const Proc::Helper*, ProcessHandle>> helpers;
  for (const Target& target : targets) {
    if (target.handle.alive()) continue;
    for (const Proc::Helper& helper : target.proc->helpers) {
      if (auto handle = ProcessHandle::open(helper.pid)) helpers.emplace_back(&helper, std::move(*handle));
    }
  }
  if (helpers.empty()) return;
  std::vector<const ProcessHandle*> handles;
  for (const auto& entry : helpers) handles.push_back(&entry.second);
  waitForEnd(handles, kHelpersOwnExit, kWaitStep);
  for (const auto& [helper, handle] : helpers) {
    if (isSame(handle, helper->startTicks, helper->command)) handle.signal(SIGKILL);
  }
}

}  // namespace

bool stillRuns(std::int32_t pid, std::optional<std::uint64_t> startTicks, const std::string& command) {
  return openIfSame(pid, startTicks, command).has_value();
}

bool stillThere(const Proc& proc) {
  // Alive first: a start time read afterwards that still matches proves it was this process.
  if (!platform::alive(proc.pid)) return false;
  return !proc.startTicks || platform::startTicks(proc.pid) == proc.startTicks;
}

Outcome terminate(const std::vector<Proc>& procs, double grace) {
  const std::vector<Target> targets = targetsOf(procs);
  Outcome outcome;
  if (targets.empty()) return outcome;
  for (const Target& target : targets)
    if (target.handle.signal(SIGTERM)) outcome.signalled.push_back(target.proc->pid);
  waitForEnd(handlesOf(targets), grace, kGraceStep);

  std::vector<const ProcessHandle*> survivors;
  for (const Target& target : targets) {
    if (!target.handle.alive()) continue;
    survivors.push_back(&target.handle);
    outcome.forced.push_back(target.proc->pid);
  }
  for (const ProcessHandle* survivor : survivors) survivor->signal(SIGKILL);
  if (!survivors.empty()) waitForEnd(survivors, kAfterKill, kWaitStep);
  sweepHelpers(targets);
  return outcome;
}

}  // namespace Killer
