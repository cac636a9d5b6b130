#pragma once
// An agent worktree opened for its removal: the folder that holds it and the worktree itself,
// opened from the repository down without following a link, and git's record of it, held open too
// when, and only when, that record's gitdir names this very worktree's .git file. Whatever a name
// on the way is swapped for afterwards, what the removal does through them reaches these folders.
#include "platform/dir_listing.h"

#include <optional>
#include <string>
#include <vector>

namespace Disk {

// git's record folder <repository>/.git/worktrees/<id> of a worktree.
struct HeldRecord {
  platform::Folder worktrees;  // <repository>/.git/worktrees, opened from the repository down
  platform::Folder folder;     // <id> in it
  std::string id;              // a plain name
  std::string path;            // where it lies, for failures
};

struct HeldWorktree {
  platform::Folder holder;  // <repository>/.claude/worktrees
  platform::Folder folder;  // the worktree
  // Its .git is a link, or names a record below some repository's .git/worktrees.
  bool claimsRecord = false;
  std::optional<HeldRecord> record;  // that record, when it points back at this very worktree
  std::vector<std::string> mounts;   // mount points inside the worktree
};

// The worktree at path, an agent worktree of repository, held; or why it cannot be: gone, a link
// or a file in its place or on the way, or no descriptor free.
struct Holding {
  std::optional<HeldWorktree> held;
  std::string refused;
};
Holding holdWorktree(const std::string& path, const std::string& repository);

// Why the worktree, or a folder on the way to it (itself false), could not be opened, from errno.
std::string openFailure(int error, bool itself);

}  // namespace Disk
