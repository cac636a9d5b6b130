#pragma once
// Deletion for good that never follows a symbolic link: a link met on the way or inside the tree
// is removed as a link, and whatever it points to stays. Nor does it ever enter another mount: a
// file system mounted inside the tree stays whole.
#include "platform/dir_listing.h"

#include <functional>
#include <optional>
#include <string>

namespace platform {

// Deletes the entry named by relative (plain components joined by "/") below the folder root: a
// folder with everything in it, a file, or a symbolic link itself. root is trusted as given; no
// link below it is followed, so a link on the way down refuses the deletion. A folder that lies
// on another mount than the folder holding the entry (a mount point, a bind mount included) is
// not entered and makes the deletion fail. Keeps going past an entry it cannot delete and
// returns the first failure; absent on success or when nothing is there.
std::optional<std::string> removeTree(const std::string& root, const std::string& relative);

// Told of each folder's path just before the deletion opens it; tests change the tree there.
using OpeningFolder = std::function<void(const std::string& path)>;

// The same for the entry name (a plain component) in an open folder; path names it in failures.
// Nothing is reached by path: whatever a name above the entry is swapped for meanwhile, only what
// lies below the open folder goes.
std::optional<std::string> removeTreeIn(const Folder& parent, const std::string& name, const std::string& path,
                                        const OpeningFolder& opening = {});

// Deletes the open folder, set aside as name in parent: everything below it through its own
// descriptor, then the emptied folder itself, and that only while name still holds it. Nothing
// goes when name no longer holds it at the start; path names it in failures, and opening is told
// of it first.
std::optional<std::string> removeHeldFolder(const Folder& parent, const std::string& name, const Folder& folder,
                                            const std::string& path, const OpeningFolder& opening = {});

}  // namespace platform
