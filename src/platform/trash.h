#pragma once
// The user's Trash as the freedesktop.org Trash specification lays it out: the home trash for
// what lies on the home trash's file system, the volume's own trash folder for the rest. Entries
// only ever move there by rename, never by copying.
#include "platform/dir_listing.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct TrashPlaces {
  std::string homeTrash;  // $XDG_DATA_HOME/Trash, else <home>/.local/share/Trash
  std::uint32_t uid = 0;
  // The top folder (mount point) of the file system that holds an entry; absent when unknown.
  std::function<std::optional<std::string>(const std::string& path)> topDirectory;
  // Told right before an entry is renamed into a trash, once it was checked; tests swap entries
  // there. Empty in use.
  std::function<void()> renaming{};
};

// The current user's trash places for the given home folder (empty home: no home trash).
TrashPlaces userTrash(const std::string& home);

// Moves the entry at path (a folder, a file, or a symbolic link itself) into the trash of its file
// system, with its .trashinfo written first. Absent on success; else a reason to show, and the
// entry has stayed where it was.
std::optional<std::string> moveToTrash(const std::string& path, const TrashPlaces& places);
// The same for the entry name in an open folder: the entry leaves that very folder, whatever a
// name on the way to it leads to by now. path is where it lay for the user (name may be a private
// name it was set aside under): the .trashinfo records it, and the Trash names it by its end.
std::optional<std::string> moveToTrash(const Folder& parent, const std::string& name, const std::string& path,
                                       const TrashPlaces& places);
// The same for an open folder set aside as name: only that very folder may leave. name is checked
// to hold it right before the rename and the Trash right after; anything else that moved is moved
// back where it came from.
std::optional<std::string> moveToTrash(const Folder& parent, const std::string& name, const std::string& path,
                                       const TrashPlaces& places, const Folder& expected);

// Path percent-encoded for a .trashinfo file: every byte but letters, digits, "-_.~/" as %XX.
std::string trashInfoPath(const std::string& path);

}  // namespace platform
