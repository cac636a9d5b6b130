/*
 * Joins the disk's worktrees and its caches into one list, worktrees first, each in the order its
 * call returns them.
 */
#include "app/core_services.h"

#include <iterator>

std::vector<DiskItem> worktreesAndCaches(DiskCleanup& disk, const Disk::Context& context) {
  std::vector<DiskItem> items = disk.worktrees(context);
  std::vector<DiskItem> caches = disk.caches();
  items.insert(items.end(), std::make_move_iterator(caches.begin()), std::make_move_iterator(caches.end()));
  return items;
}
