#include "discovery/killer.h"

#include "common/text.h"
#include "common/utf8.h"
#include "platform/proc_fs.h"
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
// ps shows at most this many bytes of a line; how much of a long command line that leaves
// depends on the columns before it, which take far fewer bytes than kColumnsRoom.
constexpr std::size_t kShownLimit = 128 * 1024 - 1;
constexpr std::size_t kColumnsRoom = 256;

// A process we may signal: its handle was opened before it was found to be the one the scan saw.
struct Target {
  const Proc* proc;
  ProcessHandle handle;
};

// What /proc says of the process behind a handle. Read before the handle is found alive: then
// the pid was still that process's while it was read, not a newer one's.
struct Reading {
  std::optional<std::uint64_t> startTicks;
  std::optional<std::string> arguments;
  std::string taskName;
};

std::optional<Reading> readProcess(const ProcessHandle& handle) {
  Reading reading{platform::startTicks(handle.pid()), platform::commandLine(handle.pid()), {}};
  if (reading.arguments && reading.arguments->empty()) {
    if (auto state = platform::processState(handle.pid())) reading.taskName = state->name;
  }
  if (!handle.alive()) return std::nullopt;
  return reading;
}

// The check before any signal: the same start time, then the same command line.
bool isSame(const ProcessHandle& handle, std::optional<std::uint64_t> startTicks, const std::string& command) {
  if (!startTicks) return false;
  const std::optional<Reading> reading = readProcess(handle);
  return reading && reading->startTicks == startTicks && reading->arguments &&
         showsAs(command, *reading->arguments, reading->taskName);
}

std::optional<ProcessHandle> openIfSame(std::int32_t pid, std::optional<std::uint64_t> startTicks,
                                        const std::string& command) {
  auto handle = ProcessHandle::open(pid);
  if (!handle || !isSame(*handle, startTicks, command)) return std::nullopt;
  return handle;
}

// The bytes ps cannot print, each of which it shows as one "?" or ".".
bool unprintable(char byte) {
  const auto value = static_cast<unsigned char>(byte);
  return value < 0x20 || value >= 0x7F;
}

bool matches(std::string_view shown, std::string_view current) {
  if (shown.size() != current.size() || shown.empty()) return false;
  for (std::size_t i = 0; i < shown.size(); ++i) {
    if (shown[i] == current[i]) continue;
    if ((shown[i] != '?' && shown[i] != '.') || !unprintable(current[i])) return false;
  }
  return true;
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
    if (auto handle = openIfSame(proc.pid, proc.startTicks, proc.command))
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

bool showsAs(std::string_view shown, std::string_view arguments, std::string_view taskName) {
  if (arguments.empty()) return shown == "[" + std::string(taskName) + "]";
  std::string current(arguments.substr(0, arguments.find_last_not_of('\0') + 1));
  for (char& byte : current)
    if (byte == '\0' || byte == '\n') byte = ' ';
  const bool cut = current.size() > kShownLimit && shown.size() + kColumnsRoom >= kShownLimit;
  // The scan trims Unicode's blanks too, which ps shows as they are only in a UTF-8 locale.
  for (std::string_view candidate : {trimHorizontalSpace(current), trimmed(current, " ")}) {
    if (cut) candidate = candidate.substr(0, shown.size());
    if (matches(shown, candidate)) return true;
  }
  return false;
}

bool stillRuns(std::int32_t pid, std::optional<std::uint64_t> startTicks, const std::string& command) {
  return openIfSame(pid, startTicks, command).has_value();
}

bool stillThere(const Proc& proc) {
  // Read first, so that a process that took the pid before the read shows another start time.
  const std::optional<std::uint64_t> ticks = platform::startTicks(proc.pid);
  if (!platform::alive(proc.pid)) return false;
  return !proc.startTicks || ticks == proc.startTicks;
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
