#pragma once
// Whether a shared folder can be trusted as our own.
#include <cstdint>
#include <string>

namespace platform {

// A real folder at path (not a symbolic link) owned by uid that neither its group nor others may
// write to; false when it is missing or unreadable.
bool isPrivateFolder(const std::string& path, std::uint32_t uid);

}  // namespace platform
