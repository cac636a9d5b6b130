#include "disk/disk_context.h"

#include "common/text.h"
#include "discovery/scan_handover.h"
#include "discovery/scanner.h"
#include "discovery/session_info.h"
#include "platform/bounded_probe.h"
#include "platform/private_folder.h"
#include "platform/user.h"

#include <filesystem>

namespace Disk {

namespace {

// folder is path itself or lies below it, compared as text.
bool isWithin(const std::string& folder, const std::string& path) {
  return folder.size() >= path.size() && folder.compare(0, path.size(), path) == 0 &&
         (folder.size() == path.size() || folder[path.size()] == '/');
}

bool anyWithin(const std::vector<std::string>& folders, const std::string& path) {
  for (const std::string& folder : folders)
    if (isWithin(folder, path)) return true;
  return false;
}

// Sessions without an ID are known only by their working folder: /proc tells it without lsof.
void addFoldersOfUnnamed(const std::vector<RunningSession>& sessions, const ContextSources& sources,
                         Context& context) {
  for (const RunningSession& session : sessions) {
    if (session.sessionID) continue;
    std::string folder = sources.workingFolder(session.process.pid);
    if (folder.empty()) continue;
    context.projects.insert(SessionInfo::folderName(folder));
    context.folders.push_back(std::move(folder));
  }
}

}  // namespace

bool Context::uses(const std::string& path) const {
  if (anyWithin(folders, path)) return true;
  // Working folders come from the kernel fully resolved; the path may not be. Resolving it may reach
  // a mount that stopped answering: a path that does not resolve in time is never taken as free.
  auto real = platform::boundedProbe("canonical " + path, [path]() -> std::optional<std::string> {
    std::error_code error;
    std::filesystem::path resolved = std::filesystem::canonical(path, error);
    if (error) return std::nullopt;
    return resolved.native();
  });
  if (!real) return true;
  return *real && **real != path && anyWithin(folders, **real);
}

Context context() { return context(Scanner::realServices()); }

Context context(const Scanner::Services& services) {
  // The open sessions come from the table of the scan: one context walks the process table once.
  ScanHandover handover(services);
  const ContextSources sources{
      [&handover] { return handover.scan(); },
      [&handover](const std::vector<Proc>& procs) { return handover.sessions(procs); },
      services.workingFolder,
  };
  return context(sources);
}

Context context(const ContextSources& sources) {
  std::vector<Proc> procs = sources.scan();
  std::vector<RunningSession> sessions = sources.sessions(procs);
  Context context;
  for (const Proc& proc : procs)
    if (!proc.cwd.empty()) context.folders.push_back(proc.cwd);
  for (const RunningSession& session : sessions)
    if (!session.process.cwd.empty()) context.folders.push_back(session.process.cwd);
  for (const Proc& proc : procs) context.sessions.insert(proc.sessionID);
  for (const RunningSession& session : sessions)
    if (session.sessionID) context.sessions.insert(*session.sessionID);
  addFoldersOfUnnamed(sessions, sources, context);
  return context;
}

const std::string& home() {
  static const std::string folder = platform::homeFolder();
  return folder;
}

const std::string& scratchRoot() {
  static const std::string root = "/tmp/claude-" + decimal(platform::userId());
  return root;
}

std::optional<std::string> checkedScratchRoot() { return checkedScratchRoot(scratchRoot(), platform::userId()); }

std::optional<std::string> checkedScratchRoot(const std::string& root, std::uint32_t uid) {
  if (!platform::isPrivateFolder(root, uid)) return std::nullopt;
  return root;
}

}  // namespace Disk
