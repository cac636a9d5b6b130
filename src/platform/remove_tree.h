#pragma once
// Deletion for good that never follows a symbolic link: a link met on the way or inside the tree
// is removed as a link, and whatever it points to stays. Nor does it ever enter another mount: a
// file system mounted inside the tree stays whole.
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

}  // namespace platform
