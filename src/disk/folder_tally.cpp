/*
 * Sorts one folder's listed entries into a byte total for single-link files, hard-linked files to
 * be matched later, and subfolder names still to walk.
 */
#include "disk/folder_tally.h"

#include <utility>

namespace {

using platform::EntryType;

void addRegular(const platform::FileInfo& info, FolderTally& tally) {
  // A file with one link is counted at once. A file with more is kept so that the caller can count
  // it once, and only when all of its links were met.
  if (info.links < 2) tally.bytes += info.allocated;
  else tally.linked.push_back({info.id, info.links, info.allocated});
}

}  // namespace

FolderTally tallyEntries(const platform::Folder& folder, std::vector<platform::DirEntry> entries) {
  FolderTally tally;
  for (platform::DirEntry& entry : entries) {
    EntryType type = entry.type;
    if (type == EntryType::symlink || type == EntryType::other) continue;
    if (type == EntryType::directory) {
      tally.subfolders.push_back(std::move(entry.name));
      continue;
    }
    // Regular, or a file system that leaves the type to a stat.
    std::optional<platform::FileInfo> info = folder.info(entry.name);
    if (!info) continue;
    if (info->type == EntryType::regular) addRegular(*info, tally);
    else if (info->type == EntryType::directory) tally.subfolders.push_back(std::move(entry.name));
  }
  return tally;
}
