#pragma once
// What one folder's direct entries add to a measurement, found without taking any lock.
#include "platform/dir_listing.h"

#include <cstdint>
#include <string>
#include <vector>

// A regular file with two or more hard links, met through one of them.
struct LinkedFile {
  platform::FileId id;
  std::uint64_t names = 0;  // its link count
  std::uint64_t bytes = 0;  // allocated size
  bool operator==(const LinkedFile&) const = default;
};

struct FolderTally {
  std::uint64_t bytes = 0;              // regular files with a single link
  std::vector<LinkedFile> linked;       // in listing order
  std::vector<std::string> subfolders;  // names, in listing order
};

// Folders are kept by name and symbolic links and special files are skipped on the listing's type
// alone; regular files (and entries of unknown type) take one stat each. An entry that cannot be
// read is skipped.
FolderTally tallyEntries(const platform::Folder& folder, std::vector<platform::DirEntry> entries);
