#pragma once
// Whether a shared folder can be trusted as our own.
#include <cstdint>
#include <string>

namespace platform {

// A real folder at path (not a symbolic link) owned by uid that neither its group nor others may
// write to; false when it is missing or unreadable.
bool isPrivateFolder(const std::string& path, std::uint32_t uid);
// Makes the folder at path (mode 0700) when it is missing; path when it then is a private folder
// of uid, else empty. A folder someone else made there first stays theirs and is refused.
std::string ownPrivateFolder(const std::string& path, std::uint32_t uid);

}  // namespace platform
