#pragma once
// What one removal of a disk item found: absent reason on success; a worktree decided again and
// found changed also says how it stands now, so that its row can show it.
#include "disk/disk_item.h"

#include <optional>
#include <string>

namespace Disk {

struct RemovalOutcome {
  std::optional<std::string> reason{};
  std::optional<DiskItem::State> changedTo{};
  bool operator==(const RemovalOutcome&) const = default;
};

}  // namespace Disk
