/*
 * Applies the cache size floor to decide what a list shows, and sorts items stably by kind, then
 * by measured size from largest down.
 */
#include "disk/disk_listing.h"

#include <algorithm>

namespace Disk {

bool listed(const DiskItem& item) {
  return item.kind != DiskItem::Kind::cache || (item.bytes && *item.bytes >= kCacheFloor);
}

void sortForDisplay(std::vector<DiskItem>& items) {
  std::stable_sort(items.begin(), items.end(), [](const DiskItem& a, const DiskItem& b) {
    if (a.kind != b.kind) return static_cast<int>(a.kind) < static_cast<int>(b.kind);
    return a.bytes.value_or(0) > b.bytes.value_or(0);
  });
}

}  // namespace Disk
