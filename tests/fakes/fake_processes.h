#pragma once
// A fake process table for the scan: each process is one row, from which the fake answers the
// pass over the process table, the listening ports and the per-process /proc readers alike. It is
// the watcher the scan tells of each look too, and its transcripts know no session. A test that
// needs one read to answer otherwise overrides it.
#include "discovery/scanner.h"

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

struct FakeProcess {
  std::int32_t pid = 0;
  std::int32_t ppid = 1;
  std::int32_t pgid = 0;                   // 0: its own group (pgid = pid)
  std::string name;                        // the kernel's task name
  std::string command;                     // empty: the name
  std::optional<std::string> environment;  // blank-separated entries; absent: hidden
  std::int64_t seconds = 60;               // its age
  bool mine = true;                        // the user's process
  std::string output;                      // target of fd 1
  std::string errors;                      // target of fd 2
  std::string cwd;
  std::string exePath;                     // target of /proc/PID/exe; empty: unreadable
  bool takenOver = false;                  // its pid held a later process when its exe was read
  std::uint64_t footprint = 0;
  // Listening TCP sockets (inode and port), in descriptor order.
  std::vector<std::pair<std::uint64_t, std::uint16_t>> sockets;
  std::optional<std::uint64_t> ticks;      // its start in clock ticks; absent: from its age
  bool defunct = false;  // ended, not reaped by its parent
  bool late = false;     // started after the pass over the table passed it: only the kernel knows it now
  bool ends = false;     // ended while the pass read it: after its environment, before its row was whole
  std::string listedName;  // its task name when the pass read it, before an exec; empty: the name
  std::uint64_t environmentAt = 0x7ffd00000000;  // where its shown environment lies; 0: not shown
  std::uint64_t faults = 40;                      // page faults so far

  FakeProcess(std::int32_t id, std::string taskName) : pid(id), name(std::move(taskName)) {}

  // Setters for one-line rows: FakeProcess(210, "node").parent(200).env("CLAUDECODE=1").
  FakeProcess& parent(std::int32_t value) { ppid = value; return *this; }
  FakeProcess& group(std::int32_t value) { pgid = value; return *this; }
  FakeProcess& runs(std::string value) { command = std::move(value); return *this; }
  FakeProcess& env(std::string value) { environment = std::move(value); return *this; }
  FakeProcess& age(std::int64_t value) { seconds = value; return *this; }
  FakeProcess& other() { mine = false; return *this; }
  FakeProcess& writes(std::string out, std::string err = {}) {
    output = std::move(out);
    errors = std::move(err);
    return *this;
  }
  FakeProcess& in(std::string value) { cwd = std::move(value); return *this; }
  FakeProcess& exe(std::string value) { exePath = std::move(value); return *this; }
  FakeProcess& pidTakenOver() { takenOver = true; return *this; }
  FakeProcess& uses(std::uint64_t bytes) { footprint = bytes; return *this; }
  // A socket of its own, listening on port.
  FakeProcess& listen(std::uint16_t port) {
    return holds(static_cast<std::uint64_t>(pid) * 1000 + sockets.size() + 1, port);
  }
  // A listening socket that other processes may hold too.
  FakeProcess& holds(std::uint64_t inode, std::uint16_t port) {
    sockets.emplace_back(inode, port);
    return *this;
  }
  FakeProcess& zombie() { defunct = true; return *this; }
  FakeProcess& startsDuringScan() { late = true; return *this; }
  FakeProcess& endsDuringScan() { ends = true; return *this; }
  // Read by the pass between its fork and its exec, under its parent's name.
  FakeProcess& execsDuringScan(std::string before) { listedName = std::move(before); return *this; }
  FakeProcess& started(std::uint64_t clockTicks) { ticks = clockTicks; return *this; }
  // A new program in the same process. Its environment may lie where the last one did (without
  // address randomisation it does), but the exec faulted pages in.
  FakeProcess& execs(std::string value) {
    environment = std::move(value);
    faults += 25;
    return *this;
  }
};

class FakeProcesses : public Scanner::Processes,
                      public Scanner::Measures,
                      public Scanner::GroupWatch,
                      public SessionInfo::Transcripts {
 public:
  // Booted Mon Mar  4 09:00:00 2024 UTC, a million seconds ago, at 100 ticks a second.
  static constexpr platform::ProcessClock kClock{1'000'000, 1'709'542'800, 100};

  std::vector<FakeProcess> processes;
  std::int32_t ownPid = 100;
  std::int32_t frontPid = 0;  // the process that waits for ours; 0: none
  std::uint32_t userId = 501;
  std::string home;
  std::map<std::int32_t, Scanner::WatchedGroup> watched;  // by process group
  bool tableUnreadable = false;
  std::optional<std::string> tableFailure;  // the pass broke off with this reason
  bool environmentsHidden = false;

  // What the scan did.
  int tableReads = 0;
  std::vector<std::int32_t> environmentsRead;  // whose environment the pass handed over
  std::vector<std::int32_t> outputsRead;       // whose output targets the pass read
  std::vector<std::int32_t> commandLinesRead;  // after the pass
  std::vector<std::int32_t> executablesRead;
  int listeningReads = 0;                      // of the machine's listening sockets
  std::vector<std::int32_t> descriptorsFollowed;  // whose socket links were read, in order
  int settles = 0;
  int watches = 0;
  std::map<std::int32_t, std::string> lastWatch;
  std::size_t lastSettleGroups = 0;

  FakeProcesses() = default;
  FakeProcesses(const FakeProcesses&) = delete;
  FakeProcesses& operator=(const FakeProcesses&) = delete;

  // The scan over this machine, which must outlive what it gives.
  Scanner::Services services();
  // The start of a process in clock ticks on kClock.
  static std::uint64_t startTicks(const FakeProcess& process);

  platform::ProcessTable table(const platform::TableRequest& request) override;
  platform::ProcessClock clock() override { return kClock; }
  std::optional<platform::ProcessRow> processRow(std::int32_t pid) override;
  std::optional<std::uint64_t> startTicks(std::int32_t pid) override;
  std::optional<platform::ProcessState> state(std::int32_t pid) override;
  std::optional<platform::ExecutableLink> executable(std::int32_t pid) override;

  std::uint64_t footprint(std::int32_t pid) override;
  std::string workingFolder(std::int32_t pid) override;
  platform::ListeningSockets listening() override;
  std::vector<std::uint64_t> socketInodes(std::int32_t pid) override;
  // A folder below ".claude/worktrees/<name>" lies in that worktree.
  std::optional<Worktree> worktree(const std::string& folder) override;

  void settle(const Groups& groups, const Ages& ages) override;
  void watch(const Sessions& sessions) override;
  std::optional<Scanner::WatchedGroup> watchedGroup(std::int32_t group) const override;

  SessionInfo::Infos lookup(const std::vector<std::string>& sessionIDs) override;

 private:
  static std::string arguments(const FakeProcess& process);
  // What its stat says, under the given task name.
  static platform::ProcessRow stat(const FakeProcess& process, const std::string& name);
  const FakeProcess* find(std::int32_t pid) const;
  // Absent when the request does not consider it.
  std::optional<platform::ProcessRow> row(const FakeProcess& process, const platform::TableRequest& request);
};
