/*
 * Lists a folder's entries as byte-sorted names, so that search results do not depend on the order
 * the file system lists them in.
 */
#include "disk/folder_names.h"

#include <algorithm>
#include <filesystem>

namespace Disk::detail {

std::optional<std::vector<std::string>> sortedNames(const std::string& folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(folder, error);
  if (error) return std::nullopt;
  std::vector<std::string> names;
  // increment(error) is used rather than ++ so that a failure partway through the listing arrives
  // in error instead of being thrown; the partial names are then discarded.
  for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
    names.push_back(entries->path().filename().native());
  }
  if (error) return std::nullopt;
  std::sort(names.begin(), names.end());
  return names;
}

std::vector<std::string> sortedFolderNames(platform::Folder& folder) {
  std::vector<std::string> names;
  if (auto entries = folder.entries())
    for (platform::DirEntry& entry : *entries) {
      // The listing's own type spares a stat, which a mount point that stopped answering would hold.
      platform::EntryType type = entry.type;
      if (type == platform::EntryType::unknown)
        if (auto info = folder.info(entry.name)) type = info->type;
      if (type == platform::EntryType::directory) names.push_back(std::move(entry.name));
    }
  // A folder that cannot be listed yields an empty vector, the same as an empty folder.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace Disk::detail
