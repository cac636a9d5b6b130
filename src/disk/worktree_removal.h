#pragma once
// Removal of one agent worktree: decided again first, then held open and moved aside under a
// private name and, when clean, checked again and deleted there, or, when it holds changes, moved
// to the Trash; then git's record of it goes, and only when that record is its very own.
#include "disk/disk_context.h"
#include "disk/disk_item.h"
#include "disk/removal.h"

#include <string>

namespace Disk {

RemovalOutcome removeWorktree(const DiskItem& item, const Context& context, const RemovalServices& services);

// Whether path is exactly <repository>/.claude/worktrees/<name>, every component plain.
bool isAgentWorktreeOf(const std::string& path, const std::string& repository);

}  // namespace Disk
