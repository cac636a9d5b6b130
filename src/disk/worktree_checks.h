#pragma once
// What a removal asks git of a worktree it holds open, as git's own removal would check it: no
// changes, and no submodules. git runs in the open folder itself, whatever its name leads to.
#include "platform/dir_listing.h"

#include <optional>
#include <string>

namespace Disk {

// git's answer, or its own message when it did not run to a normal end.
struct GitAnswer {
  bool yes = false;
  std::optional<std::string> failure;
  bool operator==(const GitAnswer&) const = default;
};

// Whether git reports the worktree clean: nothing modified, staged or untracked, and nothing
// printed on its error stream. Absent when git ran out of time: its files do not answer.
std::optional<GitAnswer> isCleanNow(const std::string& git, const platform::Folder& folder);

// Whether the worktree holds submodules, populated or not: a gitlink in its index, or git's
// folder of them (modules) in its record, which a deinitialised one leaves behind. Absent when git
// ran out of time.
std::optional<GitAnswer> holdsSubmodules(const std::string& git, const platform::Folder& folder,
                                         const platform::Folder& record);

}  // namespace Disk
