/*
 * Reads this machine's processes through /proc, forwarding each call to the matching platform
 * function, and gathers them with the transcript cache into one Scanner::Services. SystemScan
 * builds that bundle once, at construction, passing the same ProcFsProcesses object as both
 * Processes and Measures. The pid, front pid, user, home folder and search path are read only
 * then. m_processes and m_transcripts are declared before m_services, so they already exist when
 * m_services takes references to them.
 */
#include "discovery/system_scan.h"

#include "discovery/application_folder.h"
#include "discovery/process_memo.h"
#include "platform/bounded_probe.h"
#include "platform/listening_ports.h"
#include "platform/proc_fs.h"
#include "platform/user.h"
#include "platform/worker_process.h"

#include <memory>

platform::ProcessTable ProcFsProcesses::table(const platform::TableRequest& request) {
  return platform::readProcessTable(request);
}

platform::ProcessClock ProcFsProcesses::clock() { return platform::processClock(); }

std::optional<platform::ProcessRow> ProcFsProcesses::processRow(std::int32_t pid) { return platform::processRow(pid); }

std::optional<std::uint64_t> ProcFsProcesses::startTicks(std::int32_t pid) { return platform::startTicks(pid); }

std::optional<platform::ProcessState> ProcFsProcesses::state(std::int32_t pid) { return platform::processState(pid); }

std::optional<platform::ExecutableLink> ProcFsProcesses::executable(std::int32_t pid) {
  return platform::executableLink(pid);
}

std::uint64_t ProcFsProcesses::footprint(std::int32_t pid) { return platform::footprint(pid); }

std::string ProcFsProcesses::workingFolder(std::int32_t pid) { return platform::workingFolder(pid); }

platform::ListeningSockets ProcFsProcesses::listening() { return platform::listeningSockets(); }

std::vector<std::uint64_t> ProcFsProcesses::socketInodes(std::int32_t pid) { return platform::socketInodes(pid); }

// The folder is copied into the work, since a probe that misses its deadline may keep running
// after this returns. A missed deadline and a folder outside any worktree both give absent.
std::optional<Worktree> ProcFsProcesses::worktree(const std::string& folder) {
  return platform::boundedProbe("worktree " + folder, [folder] { return Worktree::containing(folder); })
      .value_or(std::nullopt);
}

// The home folder is read twice: once for the transcript cache and once for the services.
SystemScan::SystemScan(Scanner::GroupWatch& watcher)
    : m_transcripts(platform::homeFolder()),
      m_services{m_processes, m_processes, m_transcripts, watcher, std::make_shared<scanning::ProcessMemo>(),
                 platform::ownPid(), platform::frontPid(), platform::userId(), platform::homeFolder(),
                 scanning::searchPathFolders(platform::searchPath())} {}
