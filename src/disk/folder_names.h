#pragma once
// Folder listings for the disk searches, in an order that does not depend on the file system.
#include <optional>
#include <string>
#include <vector>

namespace Disk::detail {

// The names in folder (a symbolic link to a folder is followed), sorted by bytes, never "." or
// ".."; absent when it cannot be listed.
std::optional<std::vector<std::string>> sortedNames(const std::string& folder);

}  // namespace Disk::detail
