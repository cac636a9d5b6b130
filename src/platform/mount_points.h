#pragma once
// Which mounted file system holds a path, from the kernel's mount table.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The mount point of the file system that holds the entry at path: the longest mount point above
// the real path of its parent folder. Absent when the parent cannot be resolved.
std::optional<std::string> mountPointOf(const std::string& path);

// The same against a given /proc/self/mountinfo text and an already resolved folder.
std::string mountPointIn(std::string_view mountInfo, const std::string& folder);

// Every mount point at or below the real path of folder, in the table's order; empty when there
// is none or the folder or the table cannot be read.
std::vector<std::string> mountPointsWithin(const std::string& folder);
// The same against a given mountinfo text and an already resolved folder.
std::vector<std::string> mountPointsWithin(std::string_view mountInfo, const std::string& folder);

}  // namespace platform
