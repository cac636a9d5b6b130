#pragma once
// The process scan: which of the user's processes a Claude Code session started, whether that
// session is still open, and what each process costs. Blocking; never call on the GUI thread.
#include "common/json_fwd.h"
#include "discovery/group_watch.h"
#include "discovery/observation.h"
#include "discovery/process.h"
#include "discovery/running_session.h"
#include "discovery/session_group.h"
#include "discovery/session_info.h"
#include "platform/listening_ports.h"
#include "platform/proc_fs.h"
#include "platform/process_table.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace scanning {
class ProcessMemo;
}

namespace Scanner {

// The process table and the reads of one process that tell who it is. Abstract, so that tests
// hand the scan a made-up machine.
class Processes {
 public:
  virtual ~Processes() = default;
  // One pass over the process table; a table that could not be read whole carries its failure.
  virtual platform::ProcessTable table(const platform::TableRequest& request) = 0;
  // The clocks now, to turn start ticks into ages and dates.
  virtual platform::ProcessClock clock() = 0;
  // One process with its command line, read after the pass; absent once it is gone.
  virtual std::optional<platform::ProcessRow> processRow(std::int32_t pid) = 0;
  virtual std::optional<std::uint64_t> startTicks(std::int32_t pid) = 0;
  // The kernel's name and state of a process now; absent when it is gone or unreadable.
  virtual std::optional<platform::ProcessState> state(std::int32_t pid) = 0;
  // The program a process runs, with the start of the process that held the pid; absent when it
  // is gone or unreadable. Asked only of records that folding compares.
  virtual std::optional<platform::ExecutableLink> executable(std::int32_t pid) = 0;
};

// What a listed process costs and where it works.
class Measures {
 public:
  virtual ~Measures() = default;
  virtual std::uint64_t footprint(std::int32_t pid) = 0;    // 0 on error
  virtual std::string workingFolder(std::int32_t pid) = 0;  // empty on error
  // The machine's listening TCP sockets, by inode with their ports.
  virtual platform::ListeningSockets listening() = 0;
  // The socket inodes among the open files of a process, in the order of its descriptors.
  virtual std::vector<std::uint64_t> socketInodes(std::int32_t pid) = 0;
  // The git worktree that a working folder lies in.
  virtual std::optional<Worktree> worktree(const std::string& folder) = 0;
};

// Everything the scan asks of the system, and who it is asked for.
struct Services {
  Processes& processes;
  Measures& measures;
  SessionInfo::Transcripts& transcripts;
  GroupWatch& watcher;

  // What the user's processes showed at the last look, so that a look reads their environments
  // and follows their descriptors only where they may have changed; none: every look reads all.
  std::shared_ptr<scanning::ProcessMemo> memo{};

  std::int32_t ownPid = 0;
  // The process that waits for ours to report its work, when ours is a worker: ours as well.
  std::int32_t frontPid = 0;
  std::uint32_t userId = 0;
  std::string home{};  // no trailing "/"; empty when unknown (no records are read then)
  // The folders of our own PATH: many programs share them, so none is one application's folder.
  std::vector<std::string> searchPath{};
};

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
Observation observe(const Services& services);

// Every process of the user that a session started, with its owner, in attribution order; empty
// when the table could not be read.
std::vector<Proc> scan(const Services& services);

// A 32-bit decimal ID with an optional sign; absent when it does not read or is out of range.
std::optional<std::int32_t> processID(std::string_view text);

// Session records (~/.claude/sessions/<pid>.json) that belong to the process holding each pid now.
std::map<std::int32_t, json::Value> records(const std::vector<std::int32_t>& pids,
                                            const Services& services);
// The sessions whose record, read again now, still says what the listing said of them: the same
// session ID, status and time of the last change of status. One whose record is gone, or is not
// its process's, is left out.
std::vector<RunningSession> unchanged(const std::vector<RunningSession>& sessions, const Services& services);
// A JSON number, or a string that spells one in full; absent otherwise.
std::optional<double> milliseconds(const json::Value* value);

// The inner command of a shell wrapper (a zsh, bash or sh group leader running " eval '...'").
std::optional<std::string> unwrap(const Proc& proc);

// Sessions first by their oldest process, then by worktree; one group per session and worktree.
// The projects and titles come from the transcripts.
std::vector<SessionGroup> group(const std::vector<Proc>& procs, SessionInfo::Transcripts& transcripts);

// The open sessions: one per top-level claude process of the user, in pid order; from a table of
// their own, or from the claude processes of the table that gave procs.
std::vector<RunningSession> sessions(const std::vector<Proc>& procs, const Services& services);
std::vector<RunningSession> sessions(const std::vector<Proc>& procs, const Claudes& claudes,
                                     const Services& services);

}  // namespace Scanner
