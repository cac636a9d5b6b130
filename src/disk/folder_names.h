#pragma once
// Folder listings for the disk searches, in an order that does not depend on the file system.
#include "platform/dir_listing.h"

#include <optional>
#include <string>
#include <vector>

namespace Disk::detail {

// The names in folder (a symbolic link to a folder is followed), sorted by bytes, never "." or
// ".."; absent when it cannot be listed.
std::optional<std::vector<std::string>> sortedNames(const std::string& folder);

// The names of the entries of an open folder that are folders themselves, not links to one,
// sorted by bytes; none when it cannot be listed.
std::vector<std::string> sortedFolderNames(platform::Folder& folder);

}  // namespace Disk::detail
