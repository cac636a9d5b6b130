#pragma once
// Which disk items a list shows, and the order of the panel's list. The command line lists what
// it finds in the order found (worktrees, caches, scratch items); both leave out small caches.
#include "disk/disk_item.h"

#include <cstdint>
#include <vector>

namespace Disk {

// 100 MiB: a smaller cache is not worth listing, nor one not measured yet.
inline constexpr std::uint64_t kCacheFloor = 104857600;

// Every worktree and scratch item; a cache once it is measured at the floor or more.
bool listed(const DiskItem& item);

// Worktrees, then scratch items, then caches; within a kind the largest first (unknown as 0),
// otherwise as given.
void sortForDisplay(std::vector<DiskItem>& items);

}  // namespace Disk
