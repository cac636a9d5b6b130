#pragma once
// The download and build caches of common developer tools, which the tools fill again when
// needed and so can be removed without harm.
#include "disk/disk_item.h"

#include <string>
#include <vector>

namespace Disk {

struct Cache {
  std::string name;                // shown, and part of the item's ID
  std::vector<std::string> paths;  // candidate folders relative to the home folder, in order
  std::string note;                // what happens after removal
  bool operator==(const Cache&) const = default;
};

// The fixed table of caches, in the order they are listed.
const std::vector<Cache>& caches();

// One unmeasured item per cache with at least one existing folder, in table order.
std::vector<DiskItem> cachesFound();
std::vector<DiskItem> cachesFound(const std::string& home);

}  // namespace Disk
