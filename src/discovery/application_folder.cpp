#include "discovery/application_folder.h"

#include "common/path_text.h"

#include <algorithm>

namespace scanning {

namespace {

// Where the system keeps the programs and libraries of many packages, and where anyone drops a
// program: an executable right in one of these belongs to no application folder.
constexpr std::string_view kSharedFolders[] = {
    "/", "/bin", "/sbin", "/lib", "/lib32", "/lib64", "/libx32",
    "/usr", "/usr/bin", "/usr/sbin", "/usr/games", "/usr/libexec",
    "/usr/lib", "/usr/lib32", "/usr/lib64", "/usr/libx32",
    "/usr/local", "/usr/local/bin", "/usr/local/sbin", "/usr/local/games", "/usr/local/libexec", "/usr/local/lib",
    "/opt", "/tmp", "/var/tmp"};
// Program folders by convention wherever they lie: ~/.local/bin, a version manager's
// .../v20.11.0/bin, a virtual environment's bin, node_modules/.bin.
constexpr std::string_view kSharedNames[] = {"bin", "sbin", ".bin", "libexec"};
// The folders whose multiarch subfolders (x86_64-linux-gnu, aarch64-linux-gnu, ...) hold the
// libraries and helpers of many packages.
constexpr std::string_view kLibraryFolders[] = {"/lib", "/usr/lib", "/usr/local/lib"};

template <class Range>
bool holds(const Range& range, std::string_view text) {
  return std::find(std::begin(range), std::end(range), text) != std::end(range);
}

bool isMultiarch(std::string_view folder) {
  return holds(kLibraryFolders, parentFolder(folder)) &&
         lastPathComponent(folder).find("-linux-") != std::string::npos;
}

bool isShared(std::string_view folder, const SharedFolders& shared) {
  return holds(kSharedFolders, folder) || holds(kSharedNames, lastPathComponent(folder)) || isMultiarch(folder) ||
         folder == shared.home || holds(shared.searchPath, folder);
}

}  // namespace

std::vector<std::string> searchPathFolders(std::string_view path) {
  std::vector<std::string> folders;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find(':', at), path.size());
    const std::string_view entry = path.substr(at, end - at);
    at = end + 1;
    if (!entry.starts_with('/')) continue;
    std::string folder;
    for (char c : entry)
      if (c != '/' || !folder.ends_with('/')) folder.push_back(c);
    if (folder.size() > 1 && folder.ends_with('/')) folder.pop_back();
    folders.push_back(std::move(folder));
  }
  return folders;
}

std::optional<std::string> applicationFolder(std::string_view executable, const SharedFolders& shared) {
  if (!executable.starts_with('/')) return std::nullopt;
  std::string folder = parentFolder(executable);
  if (isShared(folder, shared)) return std::nullopt;
  return folder;
}

}  // namespace scanning
