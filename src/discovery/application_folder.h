#pragma once
// Which folder belongs to one application: the folder its executable lies in, unless many programs
// share that folder. An application's helper processes run from its own folder (the same
// executable, or one beside it), which is how the scan tells them from the programs it starts.
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace scanning {

// What is shared on this machine beyond the system's own program and library folders; a view of
// what the caller keeps.
struct SharedFolders {
  std::span<const std::string> searchPath;  // the folders of our own PATH (searchPathFolders)
  std::string_view home;                    // no trailing "/"; empty when unknown
};

// The absolute folders of a PATH text, with repeated and trailing "/" dropped, as the kernel writes
// an executable's folder; relative and empty entries are left out.
std::vector<std::string> searchPathFolders(std::string_view path);

// The folder of an absolute executable path when it belongs to one application; absent for a
// folder that many programs share and for a path that is not absolute.
std::optional<std::string> applicationFolder(std::string_view executable, const SharedFolders& shared);

}  // namespace scanning
