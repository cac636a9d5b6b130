#pragma once
// Agent worktrees that Claude Code left under <repository>/.claude/worktrees, and whether each can
// go: busy while something works in it or an agent holds git's lock, removable when git reports
// it clean, uncommitted otherwise.
#include "discovery/time_stamp.h"
#include "discovery/worktree.h"
#include "disk/disk_context.h"
#include "disk/disk_item.h"
#include "platform/dir_listing.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Disk {

// The busy reason of a worktree whose files did not answer within the deadline.
inline constexpr std::string_view kUnreadInTime = "Its files could not be read in time";

// Where agent worktrees live below a repository: .claude/worktrees.
const std::vector<std::string>& agentFolders();

// Every agent worktree of every repository found for the context, unmeasured, by repository and
// then by name. A worktree that a removal set aside and left behind unfinished is first put back
// under its own name, or, when that name is taken, listed under the private one. A decision cut
// short by a shortage (common/shortage.h) throws it on: a worktree is never listed with a state
// that a look without threads or memory guessed.
std::vector<DiskItem> worktrees(const Context& context);
// The same for the given repositories (sorted), deciding with the given git (absent: not found).
std::vector<DiskItem> worktrees(const Context& context, const std::vector<std::string>& repositories,
                                const std::optional<std::string>& git);

// One worktree folder decided now; also asked again just before a removal.
DiskItem worktree(const std::string& path, const std::string& repository, const Context& context);
DiskItem worktree(const std::string& path, const std::string& repository, const Context& context,
                  const std::optional<std::string>& git);

// The busy reason that git's lock on the worktree gives: an agent's lock counts only while that
// agent runs.
std::optional<std::string> lock(const std::optional<Worktree>& worktree);

// The same for git's record folder of a worktree, held open.
std::optional<std::string> lockOfRecord(const platform::Folder& records);

// When the worktree last changed: the latest of the folder's, HEAD's and the index's times.
std::optional<TimeStamp> lastTouched(const std::string& folder, const std::optional<std::string>& records);

}  // namespace Disk
