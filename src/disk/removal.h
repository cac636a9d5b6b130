#pragma once
// Removal of one confirmed disk item, trusting nothing the item says: a worktree is decided again
// and left alone when it changed, a scratch folder goes only while its session is still closed,
// and a cache loses only the folders its row of the cache table names.
#include "disk/deletion.h"
#include "disk/disk_context.h"
#include "disk/disk_item.h"
#include "disk/removal_outcome.h"
#include "disk/scratch.h"
#include "platform/remove_tree.h"
#include "platform/trash.h"

#include <functional>
#include <optional>
#include <string>

namespace Disk {

// The steps of a worktree's removal after it is set aside, at which tests change the tree.
enum class RemovalStep { setAside, checking, checked, deleting, trashing, droppingRecord };

// Where a removal acts and with what, so tests never reach the real home, scratch root or Trash.
struct RemovalServices {
  Deletion deletion;                // home, checked scratch root and the deleter
  ScratchServices scratch;          // asks whether a session is still closed
  platform::TrashPlaces trash;      // where uncommitted worktrees go
  std::optional<std::string> git;   // absent: git was not found
  // Told of a worktree's path just before it is moved aside, then of each folder its deletion
  // opens; tests change the tree there. Empty in use.
  platform::OpeningFolder touching;
  // Told as a worktree's removal reaches each step; tests change the tree there. Empty in use.
  std::function<void(RemovalStep)> stepping{};

  static RemovalServices real();
};

// Absent when the item was removed (an uncommitted worktree: moved to the Trash) or nothing was
// left to do; else the reason, shown to the user as it stands. Blocking; may run git.
std::optional<std::string> remove(const DiskItem& item, const Context& context, const RemovalServices& services);

// The same removal with what it found: a worktree decided again and found changed reports how it
// stands now, so that its row can show it.
RemovalOutcome removeItem(const DiskItem& item, const Context& context);
RemovalOutcome removeItem(const DiskItem& item, const Context& context, const RemovalServices& services);

}  // namespace Disk
