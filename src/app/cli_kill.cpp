// "--kill" and "--kill-session": end one process or one open session that the scan found, and say
// whether it went. Protected patterns play no part: the command line kills what it is told.
#include "app/cli_words.h"

#include "common/format.h"
#include "discovery/scanner.h"

#include <algorithm>

namespace {

constexpr double kGrace = 2.0;

// The operand as a process ID: exactly one argument, a 32-bit decimal with an optional sign.
std::optional<std::int32_t> operandPid(const std::vector<std::string>& arguments) {
  const std::optional<std::string> operand = CLI::detail::soleOperand(arguments);
  if (!operand) return std::nullopt;
  return Scanner::processID(*operand);
}

}  // namespace

namespace CLI::detail {

int kill(const std::vector<std::string>& arguments, const std::vector<Proc>& procs, std::ostream& out,
         const CLI::Services& services) {
  const std::optional<std::int32_t> pid = operandPid(arguments);
  const auto found = std::find_if(procs.begin(), procs.end(), [&](const Proc& proc) { return proc.pid == pid; });
  if (!pid || found == procs.end()) {
    line(out, "not a Claude Code process: " + operands(arguments));
    return 1;
  }
  const Proc proc = *found;
  const Killer::Outcome outcome = services.core.killer.terminate({proc}, kGrace);
  const std::string head = "pid " + std::to_string(proc.pid) + ": ";
  // Gone before the signal (or its pid taken by another process): nothing was killed or freed.
  if (outcome.signalled.empty()) {
    line(out, head + (services.core.killer.alive(proc) ? "STILL RUNNING (not signalled)" : "already gone, nothing signalled"));
    return 0;
  }
  const bool neededKill = !outcome.forced.empty();
  const bool alive = services.core.killer.alive(proc);
  line(out, head + (alive ? std::string("STILL RUNNING") : "gone, freed " + formatBytes(proc.memory)) + " (" +
                (neededKill ? "needed SIGKILL" : "exited on SIGTERM") + ")");
  return 0;
}

int killSession(const std::vector<std::string>& arguments, const std::vector<RunningSession>& sessions,
                std::ostream& out, const CLI::Services& services) {
  const std::optional<std::int32_t> pid = operandPid(arguments);
  std::optional<RunningSession> session;
  if (pid) {
    const auto found = std::find_if(sessions.begin(), sessions.end(),
                                    [&](const RunningSession& candidate) { return candidate.process.pid == *pid; });
    if (found != sessions.end()) session = *found;
  }
  if (!session) {
    line(out, "not an open Claude Code session: " + operands(arguments));
    return 1;
  }
  const std::uint64_t memory = session->memory();
  std::vector<Proc> targets = {session->process};
  targets.insert(targets.end(), session->procs.begin(), session->procs.end());
  const Killer::Outcome outcome = services.core.killer.terminate(targets, kGrace);
  const bool alive = services.core.killer.alive(session->process);
  const std::string head = "session " + std::to_string(*pid) + ": ";
  // A session whose claude was gone before any signal was not ended by this call.
  if (!alive && std::find(outcome.signalled.begin(), outcome.signalled.end(), *pid) == outcome.signalled.end()) {
    line(out, head + "already ended, nothing signalled");
    return 0;
  }
  line(out, head + (alive ? "STILL RUNNING" : "ended, freed " + formatBytes(memory)));
  return 0;
}

}  // namespace CLI::detail
