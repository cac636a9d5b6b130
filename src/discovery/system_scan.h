#pragma once
// The scan over this machine: /proc and the kernel's socket tables, the transcripts under the
// user's home folder, our own pid and user, and the process-group watcher that the owner hands in.
// One per run of the program (the application's, or the command line's), so that its looks share
// what the last look saw and what the transcripts said.
#include "discovery/scanner.h"
#include "discovery/session_info.h"

// The process reads on /proc: stateless, callable from any thread.
class ProcFsProcesses final : public Scanner::Processes, public Scanner::Measures {
 public:
  platform::ProcessTable table(const platform::TableRequest& request) override;
  platform::ProcessClock clock() override;
  std::optional<platform::ProcessRow> processRow(std::int32_t pid) override;
  std::optional<std::uint64_t> startTicks(std::int32_t pid) override;
  std::optional<platform::ProcessState> state(std::int32_t pid) override;
  std::optional<platform::ExecutableLink> executable(std::int32_t pid) override;

  std::uint64_t footprint(std::int32_t pid) override;
  std::string workingFolder(std::int32_t pid) override;
  platform::ListeningSockets listening() override;
  std::vector<std::uint64_t> socketInodes(std::int32_t pid) override;
  // A folder on a mount that stopped answering has no worktree: it must not stop the scan.
  std::optional<Worktree> worktree(const std::string& folder) override;
};

class SystemScan {
 public:
  // The watcher must outlive this object.
  explicit SystemScan(Scanner::GroupWatch& watcher);
  SystemScan(const SystemScan&) = delete;
  SystemScan& operator=(const SystemScan&) = delete;

  // Valid as long as this object; its looks may run on several threads at once.
  const Scanner::Services& services() const { return m_services; }
  SessionInfo::Transcripts& transcripts() { return m_transcripts; }

 private:
  ProcFsProcesses m_processes;
  SessionInfo::Cache m_transcripts;
  Scanner::Services m_services;
};
