#pragma once
// The working tables of one scan, shared by its attribution, folding and measurement steps.
// Nothing here outlives the call that made it.
#include "common/text.h"
#include "discovery/process.h"
#include "discovery/scanner.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace scanning {

// The pids in decimal, joined by "," (one argument for ps -p and lsof -p).
std::string joinedPids(const std::vector<std::int32_t>& pids);
// The non-empty lines of a child program's output.
std::vector<std::string_view> lines(std::string_view text);

// What the three ps listings say, keyed by pid.
struct Tables {
  std::unordered_map<std::int32_t, std::string> executableNames;  // every process
  std::unordered_map<std::int32_t, std::string> executablePaths;  // every process
  std::unordered_map<std::int32_t, std::int32_t> parents;         // every process
  std::unordered_map<std::int32_t, std::int32_t> processGroups;   // every process
  std::unordered_map<std::int32_t, std::int64_t> ages;            // the user's processes
  std::unordered_map<std::int32_t, std::string> commandLines;     // the user's processes
  // Ended processes that their parent has not reaped yet, among those looked at: the ones named
  // claude and the user's ones whose environment is hidden (as every zombie's is).
  std::unordered_set<std::int32_t> zombies;

  // Named claude in the table, whether or not it still runs: never one of the listed processes.
  bool namedClaude(std::int32_t pid) const;
  // Named claude and no zombie: a running Claude Code process.
  bool isClaude(std::int32_t pid) const;
  bool hasClaudeAncestor(std::int32_t pid) const;
  const std::int32_t* parent(std::int32_t pid) const;
};

// Listing 1 (pid, ppid, pgid, comm of every process); the number of rows read.
std::size_t readProcessTable(std::string_view output, Tables& tables);
// Listing 2 (pid, etime, command of the user's processes); the number of rows read.
std::size_t readUserProcesses(std::string_view output, Tables& tables);
// Notes which of pids are zombies, as the kernel says now.
void noteZombies(const std::vector<std::int32_t>& pids, const Scanner::Services& services, Tables& tables);
// Every process of the table named claude.
std::vector<std::int32_t> namedClaudes(const Tables& tables);
// The ages of the user's processes, less the zombies.
std::unordered_map<std::int32_t, std::int64_t> runningAges(const Tables& tables);

struct Owner {
  std::string session;
  bool alive = false;
  bool operator==(const Owner&) const = default;
};

struct Attribution {
  std::unordered_map<std::int32_t, Owner> owners;
  std::vector<std::int32_t> found;            // attribution order, the order of the result
  std::unordered_set<std::int32_t> envFound;  // attributed through the environment
  std::unordered_set<std::int32_t> hiddenPids;
  // The claude pid that each of those environments names (CLAUDE_PID).
  std::unordered_map<std::int32_t, std::int32_t> claudeMarks;
  // Parents, as the environment listing gives them, of the processes the process table missed.
  std::unordered_map<std::int32_t, std::int32_t> laterParents;

  bool has(std::int32_t pid) const { return owners.contains(pid); }
  // Records the owner unless the process has one already.
  bool attribute(std::int32_t pid, Owner owner);
};

// Which pids are claude processes: as the table says, and for a pid the table does not know (it
// started after the table was read) as the kernel says now, each asked once. Without a table
// nothing is asked: a failed listing keeps the scan's rule for it.
class ClaudeCheck {
 public:
  ClaudeCheck(const Tables& tables, const Scanner::Services& services)
      : m_tables(tables), m_services(services) {}
  // Named claude, whether or not it still runs: never one of the listed processes.
  bool named(std::int32_t pid);
  // A running claude (no zombie).
  bool running(std::int32_t pid);
  // A running claude as the kernel says now, also where the table listed the pid under the name it
  // had before its exec.
  bool runningNow(std::int32_t pid);

 private:
  std::optional<platform::ProcessState> late(std::int32_t pid);
  std::optional<platform::ProcessState> asked(std::int32_t pid);

  const Tables& m_tables;
  const Scanner::Services& m_services;
  std::unordered_map<std::int32_t, std::optional<platform::ProcessState>> m_asked;
};

// Listing 3 (pid, ppid, etime, command and environment): the environment marker test. The
// environment text is looked at here and nowhere else, and never kept. ownPid, its children and
// frontPid (see Scanner::Services) are ours and never attributed.
void readEnvironments(std::string_view output, const Tables& tables, std::int32_t ownPid,
                      ClaudeCheck& claudes, Attribution& attribution, std::int32_t frontPid = 0);

// The user's processes named claude, ascending.
std::vector<std::int32_t> userClaudes(const Tables& tables);
// The session of every user's claude process: its verified record's, else its nearest claude
// ancestor's that has one.
std::map<std::int32_t, std::string> claudeSessions(
    const Tables& tables, const std::map<std::int32_t, json::Value>& records);
// The user's processes the fallbacks may attribute, ascending: none of ours.
std::vector<std::int32_t> candidates(const Tables& tables, std::int32_t ownPid, std::int32_t frontPid = 0);

struct Fallbacks {
  const Tables& tables;
  const std::map<std::int32_t, std::string>& claudeSessions;
  const std::vector<std::int32_t>& candidates;
  std::int32_t ownPid = 0;
};
void attributeByOutputFile(const Fallbacks& context, const Scanner::Services& services,
                           Attribution& attribution);
void attributeByWatcher(const Fallbacks& context, const Scanner::Services& services,
                        ClaudeCheck& claudes, Attribution& attribution);
void propagate(const Fallbacks& context, Attribution& attribution);
// A process whose session the listings took for closed is open after all when the claude its
// environment names runs now (and started before it), or when a claude running now is its
// ancestor, counting the parents of processes that started after the process table was read.
void joinOpenSessions(const Fallbacks& context, const Scanner::Services& services, ClaudeCheck& claudes,
                      Attribution& attribution);

// One record per attributed process, in attribution order, with its start time from /proc.
std::vector<Proc> makeRecords(const Tables& tables, const Attribution& attribution,
                              const Scanner::Services& services);
// Helpers inside an application bundle go into the bundle's topmost process.
void foldBundleHelpers(std::vector<Proc>& procs);
// A wrapping shell goes into the first other record of its group, else keeps its inner command.
void foldShellWrappers(std::vector<Proc>& procs, const std::unordered_set<std::int32_t>& envFound);

// Memory (helpers included), working folders, listening ports and worktrees.
void measure(std::vector<Proc>& procs, const Scanner::Services& services);
// The pid of every record and then of its helpers, each mapped to the record's index.
std::unordered_map<std::int32_t, std::size_t> indexWithHelpers(const std::vector<Proc>& procs);
// Reads lsof's -Fpn port listing into the records' ports.
void readPorts(std::string_view output, const std::unordered_map<std::int32_t, std::size_t>& index,
               std::vector<Proc>& procs);

}  // namespace scanning
