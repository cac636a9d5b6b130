#pragma once
// Small questions about files that outside programs leave behind. Nothing here blocks on a FIFO,
// a device or an oversized file.
#include "platform/dir_listing.h"

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// The whole content of a regular file of at most cap bytes (symbolic links followed); absent for
// anything else: missing, unreadable, a folder, a FIFO, a device, or larger than cap.
std::optional<std::string> readSmallFile(const std::string& path, std::size_t cap);
// The same for the entry name of an open folder, never through a symbolic link at name, with the
// identity of the very file that was read.
struct SmallFile {
  std::string content;
  FileId id;
};
std::optional<SmallFile> readSmallFileIn(const Folder& folder, const std::string& name, std::size_t cap);
// The identity of what path leads to (symbolic links followed); absent when it cannot be read.
std::optional<FileId> identityOf(const std::string& path);
// Something exists at path (symbolic links followed, so a dangling link does not count).
bool exists(const std::string& path);
// A folder exists at path (symbolic links followed).
bool isFolder(const std::string& path);
// A folder itself is at path, not a symbolic link to one.
bool isRealFolder(const std::string& path);
// The text of the symbolic link at path, as stored; empty when path is no link or unreadable.
std::string readLink(const std::string& path);
// The same for the link name below an open folder (AT_FDCWD: the working folder).
std::string readLinkAt(int folder, const char* name);
// When the file or folder at path last changed (symbolic links followed); absent when unreadable.
std::optional<std::chrono::system_clock::time_point> modificationTime(const std::string& path);

}  // namespace platform
