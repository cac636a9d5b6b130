#pragma once
// The git repositories whose agent worktrees the disk cleanup looks at: those that live processes
// work in now and those that Claude Code's project transcripts recorded.
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace Disk {

// Working folder read from a project's transcript, by project folder name; only ever grows.
struct ProjectFolders {
  std::mutex reading;  // held for one lookup or one store, never while reading files
  std::unordered_map<std::string, std::string> byName;
};

// The process-wide record, made on first use and never destroyed.
ProjectFolders& folderOfProject();

// The repositories holding the given folders or the working folders of the projects under
// ~/.claude/projects, sorted by bytes. A folder reached by several paths (through a symbolic link)
// is given once, by the path without a link when there is one.
std::vector<std::string> repositories(const std::vector<std::string>& extra);
std::vector<std::string> repositories(const std::vector<std::string>& extra, const std::string& home,
                                      ProjectFolders& known);

}  // namespace Disk
