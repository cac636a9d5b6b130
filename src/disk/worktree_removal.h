#pragma once
// Removal of one agent worktree: decided again first, then moved aside under a private name and,
// when clean, checked again and deleted there, or, when it holds changes, moved to the Trash;
// then git's record of it goes.
#include "disk/disk_context.h"
#include "disk/disk_item.h"
#include "disk/removal.h"

#include <optional>
#include <string>

namespace Disk {

RemovalOutcome removeWorktree(const DiskItem& item, const Context& context, const RemovalServices& services);

// Whether path is exactly <repository>/.claude/worktrees/<name>, every component plain.
bool isAgentWorktreeOf(const std::string& path, const std::string& repository);

// The worktree's own record folder <repository>/.git/worktrees/<id>: absent unless records
// resolves there and its gitdir names this very worktree, which must be a real folder (a link
// would move alone and leave the worktree it leads to in place). repository is the worktree's
// own, which need not be the one it was listed under.
struct RecordFolder {
  std::string repository;  // resolved: a relative gitdir goes through the worktree itself
  std::string worktrees;   // <repository>/.git/worktrees, resolved
  std::string id;          // a plain name
  bool operator==(const RecordFolder&) const = default;
};
std::optional<RecordFolder> ownRecordFolder(const std::string& path, const std::string& repository,
                                            const std::optional<std::string>& records);

}  // namespace Disk
