#pragma once
// An entry moved to a private name beside it before it is deleted or trashed, so that the work
// reaches that very entry, whatever its old name is made to lead to meanwhile.
#include "platform/dir_listing.h"

#include <optional>
#include <string>

namespace platform {

// How a move aside went: the private name the entry now has, or why it stayed.
struct Aside {
  std::string name;                    // empty when nothing was moved
  bool replaced = false;               // something else than the expected folder had the name
  std::optional<std::string> failure;  // the system's reason when the move itself failed
  bool operator==(const Aside&) const = default;
};

// Moves the entry name of parent to a fresh private name in the same folder, when it is the very
// folder expected (same device and inode); anything else found there is put back as it was.
Aside setAside(const Folder& parent, const std::string& name, const Folder& expected);

// Moves the expected folder, set aside as holding, back to name; never over an entry that took
// the name meanwhile, nor anything that took its private name. Whether it is back.
bool putBack(const Folder& parent, const std::string& holding, const std::string& name, const Folder& expected);

}  // namespace platform
