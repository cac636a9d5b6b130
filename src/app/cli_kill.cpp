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
  const bool neededKill = !services.core.terminate({proc}, kGrace).empty();
  const bool alive = services.core.alive(proc);
  line(out, "pid " + std::to_string(proc.pid) + ": " +
                (alive ? std::string("STILL RUNNING") : "gone, freed " + formatBytes(proc.memory)) + " (" +
                (neededKill ? "needed SIGKILL" : "exited on SIGTERM") + ")");
  return 0;
}

int killSession(const std::vector<std::string>& arguments, const std::vector<Proc>& procs,
                std::ostream& out, const CLI::Services& services) {
  const std::optional<std::int32_t> pid = operandPid(arguments);
  std::optional<RunningSession> session;
  if (pid) {
    for (RunningSession& candidate : services.core.sessions(procs))
      if (candidate.process.pid == *pid) {
        session = std::move(candidate);
        break;
      }
  }
  if (!session) {
    line(out, "not an open Claude Code session: " + operands(arguments));
    return 1;
  }
  const std::uint64_t memory = session->memory();
  std::vector<Proc> targets = {session->process};
  targets.insert(targets.end(), session->procs.begin(), session->procs.end());
  services.core.terminate(targets, kGrace);
  const bool alive = services.core.alive(session->process);
  line(out, "session " + std::to_string(*pid) + ": " + (alive ? "STILL RUNNING" : "ended, freed " + formatBytes(memory)));
  return 0;
}

}  // namespace CLI::detail
