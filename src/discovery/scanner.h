#pragma once
// The process scan: which of the user's processes a Claude Code session started, whether that
// session is still open, and what each process costs. Blocking; never call on the GUI thread.
#include "common/json_fwd.h"
#include "discovery/observation.h"
#include "discovery/process.h"
#include "discovery/running_session.h"
#include "discovery/session_group.h"
#include "discovery/session_info.h"
#include "platform/proc_fs.h"
#include "platform/process_table.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace scanning {
class ProcessMemo;
}

namespace Scanner {

// The process-group watcher as the scan sees it: a command group's session and its claude pid.
struct WatchedGroup {
  std::string session;
  std::int32_t claude = 0;
};

// Everything the scan asks of the system, so that tests can hand it a fake process table.
struct Services {
  // One pass over the process table; absent when it cannot be read.
  std::function<std::optional<platform::ProcessTable>(const platform::TableRequest& request)> processes;
  // The listening TCP ports of each of the pids, in the order of its descriptors.
  std::function<std::map<std::int32_t, std::vector<std::uint16_t>>(const std::vector<std::int32_t>& pids)>
      listeningPorts;
  std::function<platform::ProcessClock()> clock;
  // One process with its command line, read after the pass; absent once it is gone.
  std::function<std::optional<platform::ProcessRow>(std::int32_t pid)> processRow;
  std::function<std::string(std::int32_t pid)> workingFolder;       // empty on error
  std::function<std::uint64_t(std::int32_t pid)> footprint;         // 0 on error
  // The program a process runs, with the start of the process that held the pid; absent when it
  // is gone or unreadable. Asked only of records that folding compares.
  std::function<std::optional<platform::ExecutableLink>(std::int32_t pid)> executable;
  std::function<std::optional<std::uint64_t>(std::int32_t pid)> startTicks;
  // The kernel's name and state of a process now; absent when it is gone or unreadable.
  std::function<std::optional<platform::ProcessState>(std::int32_t pid)> state;
  std::function<std::optional<Worktree>(const std::string& folder)> worktree;
  // What the transcripts say of each session, asked once per look.
  std::function<SessionInfo::Infos(const std::vector<std::string>& sessionIDs)> lookup;

  // The process-group watcher; settle and watch are skipped when the table could not be read.
  std::function<void(const std::unordered_map<std::int32_t, std::int32_t>& groups,
                     const std::unordered_map<std::int32_t, std::int64_t>& ages)>
      settle;
  std::function<void(const std::map<std::int32_t, std::string>& sessions)> watch;
  std::function<std::optional<WatchedGroup>(std::int32_t group)> command;

  // What the user's processes showed at the last look, so that a look reads environments and
  // output targets only of new ones; none: every look reads them all.
  std::shared_ptr<scanning::ProcessMemo> memo;

  std::int32_t ownPid = 0;
  // The process that waits for ours to report its work, when ours is a worker: ours as well.
  std::int32_t frontPid = 0;
  std::uint32_t userId = 0;
  std::string home;  // no trailing "/"; empty when unknown (no records are read then)
  // The folders of our own PATH: many programs share them, so none is one application's folder.
  std::vector<std::string> searchPath;
};

// The real system: our pid and uid, the home folder, /proc and the shared watcher.
const Services& realServices();

// The user's claude processes as a table showed them, with the session records that matched them:
// what the open-session listing needs.
struct Claudes {
  struct Row {
    std::int32_t pid = 0;
    std::int32_t ppid = 0;
    std::int64_t age = 0;
    std::string command;
    std::uint64_t startTicks = 0;
    bool operator==(const Row&) const = default;
  };
  std::vector<Row> rows;  // running ones, in pid order
  std::map<std::int32_t, json::Value> records;
};

// One walk of the process table: the scan's processes, the open sessions and the working folders
// of the sessions without an ID. A table that could not be read whole, or a walk that memory,
// threads or processes ran out on, gives a failed observation.
Observation observe();
Observation observe(const Services& services);

// Every process of the user that a session started, with its owner, in attribution order; empty
// when the table could not be read.
std::vector<Proc> scan(const Services& services);

// A 32-bit decimal ID with an optional sign; absent when it does not read or is out of range.
std::optional<std::int32_t> processID(std::string_view text);

// Session records (~/.claude/sessions/<pid>.json) that belong to the process holding each pid now.
std::map<std::int32_t, json::Value> records(const std::vector<std::int32_t>& pids);
std::map<std::int32_t, json::Value> records(const std::vector<std::int32_t>& pids,
                                            const Services& services);
// The sessions whose record, read again now, still says what the listing said of them: the same
// session ID, status and time of the last change of status. One whose record is gone, or is not
// its process's, is left out.
std::vector<RunningSession> unchanged(const std::vector<RunningSession>& sessions);
std::vector<RunningSession> unchanged(const std::vector<RunningSession>& sessions, const Services& services);
// A JSON number, or a string that spells one in full; absent otherwise.
std::optional<double> milliseconds(const json::Value* value);

// The inner command of a shell wrapper (a zsh, bash or sh group leader running " eval '...'").
std::optional<std::string> unwrap(const Proc& proc);

// Sessions first by their oldest process, then by worktree; one group per session and worktree.
std::vector<SessionGroup> group(const std::vector<Proc>& procs);
// The same with the session lookup of the given services (their home folder's transcripts).
std::vector<SessionGroup> group(const std::vector<Proc>& procs, const Services& services);

// The open sessions: one per top-level claude process of the user, in pid order; from a table of
// their own, or from the claude processes of the table that gave procs.
std::vector<RunningSession> sessions(const std::vector<Proc>& procs, const Services& services);
std::vector<RunningSession> sessions(const std::vector<Proc>& procs, const Claudes& claudes,
                                     const Services& services);

}  // namespace Scanner
