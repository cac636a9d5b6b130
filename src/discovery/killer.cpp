#include "discovery/killer.h"

#include "common/text.h"
#include "common/utf8.h"
#include "discovery/shell.h"
#include "platform/programs.h"
#include "platform/signals.h"

#include <chrono>
#include <csignal>
#include <string_view>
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

// A process we may signal: its handle was opened before its command was checked.
struct Target {
  const Proc* proc;
  ProcessHandle handle;
};

// The command in ps's one-line answer, trimmed as the scan trims the command column it records:
// the two must compare equal whatever blanks, Unicode's included, end the command line.
std::string_view commandIn(std::string_view output) {
  constexpr std::string_view kLineBreaks = "\r\n";
  return trimHorizontalSpace(trimmed(output, kLineBreaks));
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
    auto handle = ProcessHandle::open(proc.pid);
    if (handle && stillRuns(proc.pid, proc.command)) targets.push_back({&proc, std::move(*handle)});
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
    if (handle.alive() && stillRuns(helper->pid, helper->command)) handle.signal(SIGKILL);
  }
}

}  // namespace

bool stillRuns(std::int32_t pid, const std::string& command) {
  const std::string output = Shell::run(platform::kPsPath, {"ww", "-p", decimal(pid), "-o", "command="});
  const std::string_view current = commandIn(output);
  return !current.empty() && current == command;
}

std::vector<std::int32_t> terminate(const std::vector<Proc>& procs, double grace) {
  const std::vector<Target> targets = targetsOf(procs);
  if (targets.empty()) return {};
  for (const Target& target : targets) target.handle.signal(SIGTERM);
  waitForEnd(handlesOf(targets), grace, kGraceStep);

  std::vector<const ProcessHandle*> survivors;
  std::vector<std::int32_t> survivorPids;
  for (const Target& target : targets) {
    if (!target.handle.alive()) continue;
    survivors.push_back(&target.handle);
    survivorPids.push_back(target.proc->pid);
  }
  for (const ProcessHandle* survivor : survivors) survivor->signal(SIGKILL);
  if (!survivors.empty()) waitForEnd(survivors, kAfterKill, kWaitStep);
  sweepHelpers(targets);
  return survivorPids;
}

}  // namespace Killer
