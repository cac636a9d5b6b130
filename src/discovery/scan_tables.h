#pragma once
// The working tables of one scan, shared by its attribution, folding and measurement steps.
// Nothing here outlives the call that made it.
#include "discovery/process.h"
#include "discovery/scanner.h"
#include "platform/process_table.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace scanning {

// What one pass over the process table says, keyed by pid.
struct Tables {
  std::unordered_map<std::int32_t, std::string> executableNames;  // every process
  std::unordered_map<std::int32_t, std::int32_t> parents;         // every process
  std::unordered_map<std::int32_t, std::int32_t> processGroups;   // every process
  std::unordered_map<std::int32_t, std::int64_t> ages;            // the user's processes
  // The user's processes; the text (never empty once read) of the marked and the claude ones,
  // and of the others once attributed.
  std::unordered_map<std::int32_t, std::string> commandLines;
  std::unordered_map<std::int32_t, std::uint64_t> startTicks;     // the user's processes
  // Where standard output and error go, of the user's processes the fallbacks may attribute.
  std::unordered_map<std::int32_t, std::array<std::string, 2>> outputs;
  // Ended processes that their parent has not reaped yet.
  std::unordered_set<std::int32_t> zombies;
  platform::ProcessClock clock;

  // Named claude in the table, whether or not it still runs: never one of the listed processes.
  bool namedClaude(std::int32_t pid) const;
  // Named claude and no zombie: a running Claude Code process.
  bool isClaude(std::int32_t pid) const;
  bool hasClaudeAncestor(std::int32_t pid) const;
  const std::int32_t* parent(std::int32_t pid) const;
};

// The task name as process listings show it.
std::string shownName(const platform::ProcessRow& row);
// The whole command line as process listings show it: the arguments joined by spaces, else the
// task name in brackets (a zombie's marked " <defunct>"); outer blanks removed.
std::string shownCommand(std::string_view arguments, std::string_view name, char state);
std::string shownCommand(const platform::ProcessRow& row);
// Whole seconds from the start to the clock's reading, never below 0.
std::int64_t secondsSince(std::uint64_t startTicks, const platform::ProcessClock& clock);
bool isNamedClaude(const platform::ProcessRow& row);

// What the environment of one process says, kept in place of the text, which is not kept.
Proc::Markers markersOf(std::string_view environment);
// The same with the process they are of.
struct Marks : Proc::Markers {
  std::int32_t pid = 0;
};
Marks marksOf(std::int32_t pid, std::string_view environment);

// One pass over the process table: the tables, and the marks of every process of the user that can
// carry them (none of ours: neither our process, our children nor the front process, see
// Scanner::Services; no claude, no zombie), in pid order; of those without the marker also where
// their output goes. A table that could not be read whole gives nothing but its failure.
struct Reading {
  Tables tables;
  std::vector<Marks> marks;
  std::optional<std::string> failure;
};
Reading readTable(const Scanner::Services& services);
Tables tablesFrom(const platform::ProcessTable& table);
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

  bool has(std::int32_t pid) const { return owners.contains(pid); }
  // Records the owner unless the process has one already.
  bool attribute(std::int32_t pid, Owner owner);
  // Takes the process out of the result.
  void forget(std::int32_t pid);
};

// Reads the command lines not read yet of the attributed processes into the tables, each only
// while it is still the process the table read; one that has become a claude since the pass read
// it leaves the attribution.
void readCommandLines(const Scanner::Services& services, Tables& tables, Attribution& attribution);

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

// The environment marker test, in the order of the marks.
void attributeByEnvironment(const std::vector<Marks>& marks, const Tables& tables, ClaudeCheck& claudes,
                            Attribution& attribution);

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
void attributeByOutputFile(const Fallbacks& context, Attribution& attribution);
void attributeByWatcher(const Fallbacks& context, const Scanner::Services& services,
                        ClaudeCheck& claudes, Attribution& attribution);
void propagate(const Fallbacks& context, Attribution& attribution);
// A process whose session the table took for closed is open after all when the claude its
// environment names runs now (and started before it), or when a claude running now is its
// ancestor.
void joinOpenSessions(const Fallbacks& context, const Scanner::Services& services, ClaudeCheck& claudes,
                      Attribution& attribution);

// One record per attributed process, in attribution order, with its start time from the table and
// what its environment said (marks in pid order).
std::vector<Proc> makeRecords(const Tables& tables, const Attribution& attribution, const std::vector<Marks>& marks);
// A record whose executable lies right in its parent's application folder (the same program, or
// one beside it) is a helper of the topmost such parent, and goes into it. The executables are
// read only of records with a parent among the records, and of the parents they climb through.
void foldApplicationHelpers(std::vector<Proc>& procs, const Scanner::Services& services);
// A wrapping shell goes into the first other record of its group, else keeps its inner command.
void foldShellWrappers(std::vector<Proc>& procs, const std::unordered_set<std::int32_t>& envFound);

// Memory (helpers included), working folders, listening ports and worktrees.
void measure(std::vector<Proc>& procs, const Scanner::Services& services);

}  // namespace scanning
