#include "disk/disk_context.h"

#include "common/text.h"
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

}  // namespace

bool Context::uses(const std::string& path) const {
  // A context that saw nothing cannot tell a free folder from a busy one.
  if (failure || anyWithin(folders, path)) return true;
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

Context context(const Observation& observation) {
  Context context;
  if (observation.failure) {
    context.failure = observation.failure;
    return context;
  }
  for (const Proc& proc : observation.procs)
    if (!proc.cwd.empty()) context.folders.push_back(proc.cwd);
  for (const RunningSession& session : observation.sessions)
    if (!session.process.cwd.empty()) context.folders.push_back(session.process.cwd);
  for (const Proc& proc : observation.procs) context.sessions.insert(proc.sessionID);
  for (const RunningSession& session : observation.sessions)
    if (session.sessionID) context.sessions.insert(*session.sessionID);
  // Sessions without an ID are known only by their working folder.
  for (const std::string& folder : observation.unnamedFolders) {
    context.projects.insert(SessionInfo::folderName(folder));
    context.folders.push_back(folder);
  }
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
