#pragma once
// What a test looks at after moving or deleting files.
#include <sys/types.h>

#include <string>
#include <vector>

// The whole content of a file, "" when it cannot be read.
std::string readText(const std::string& path);
// Something is at path, a dangling symbolic link included.
bool present(const std::string& path);
// The inode of the entry at path itself (a link's own); 0 when there is none. Unchanged by a
// rename, new for a copy.
ino_t inodeOf(const std::string& path);
// The names in a folder, sorted.
std::vector<std::string> entries(const std::string& folder);
