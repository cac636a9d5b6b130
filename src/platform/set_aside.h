#pragma once
// An entry moved to a private name beside it before it is deleted or trashed, so that the work
// reaches that very entry, whatever its old name is made to lead to meanwhile. The private name
// carries the old one, and the moved folder stays locked (flock) while the removal works, so that
// a folder left behind by a removal that never finished can be told apart and put back.
#include "platform/dir_listing.h"

#include <optional>
#include <string>

namespace platform {

// How a move aside went: the private name the entry now has, or why it stayed.
struct Aside {
  std::string name;                    // empty when nothing was moved
  bool replaced = false;               // something else than the expected folder had the name
  bool locked = false;                 // another removal holds the folder already
  std::optional<std::string> failure;  // the system's reason when the move itself failed
  bool operator==(const Aside&) const = default;
};

// Moves the entry name of parent to a fresh private name in the same folder, when it is the very
// folder expected (same device and inode); anything else found there is put back as it was. The
// expected folder is locked first; the lock lasts while its descriptor stays open.
Aside setAside(const Folder& parent, const std::string& name, const Folder& expected);

// Moves the expected folder, set aside as holding, back to name; never over an entry that took
// the name meanwhile, nor anything that took its private name. Whether it is back.
bool putBack(const Folder& parent, const std::string& holding, const std::string& name, const Folder& expected);

// What a private name says: whether it is one, and the name it was set aside from when it carries
// one (a name too long to carry is not kept).
struct PrivateName {
  bool isPrivate = false;
  std::optional<std::string> original;
  bool operator==(const PrivateName&) const = default;
};
PrivateName readPrivateName(const std::string& name);

// A folder of parent under a private name that no removal is working on was left by one that
// never finished: it goes back under the name it carries, unless that name is taken or unknown,
// and then stays to be listed as it is. One a removal is working on, or no folder, is left alone.
enum class LeftBehind { notPrivate, leftAlone, restored, stays };
struct Restored {
  LeftBehind outcome = LeftBehind::notPrivate;
  std::string name;  // the name it is back under, when restored
};
Restored restoreLeftBehind(const Folder& parent, const std::string& name);

}  // namespace platform
