#include "disk/held_worktree.h"

#include "common/path_text.h"
#include "common/plain_path.h"
#include "common/utf8.h"
#include "discovery/worktree.h"
#include "disk/worktrees.h"
#include "platform/files.h"
#include "platform/mount_points.h"

#include <cerrno>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace Disk {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kWorktreesMarker = "/.git/worktrees/";
constexpr std::size_t kGitFileCap = 64 * 1024;  // git writes one line

std::optional<std::string> canonical(const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  return real.native();
}

// The record folder that records names, opened from its repository down, when its gitdir file
// names the very .git file that was read (same device and inode): a copy of a worktree, a .git
// that names a sibling's record, or one whose record has since been given to another folder,
// never reaches a record that is not its own. Relative gitdir values leave ".." in records: only
// resolved paths compare.
std::optional<HeldRecord> ownRecord(const std::string& records, const platform::FileId& dotGit) {
  const std::string repository = records.substr(0, records.find(kWorktreesMarker));
  auto real = canonical(records);
  auto worktrees = canonical(repository + "/.git/worktrees");
  auto main = canonical(repository);
  if (!real || !worktrees || !main || real->size() <= worktrees->size() + 1 ||
      real->compare(0, worktrees->size(), *worktrees) != 0 || (*real)[worktrees->size()] != '/')
    return std::nullopt;
  std::string id = real->substr(worktrees->size() + 1);
  if (!isPlainComponent(id)) return std::nullopt;
  std::optional<platform::Folder> folders = platform::Folder::openBelow(*main, {".git", "worktrees"});
  std::optional<platform::Folder> record = folders ? folders->child(id) : std::nullopt;
  auto gitdir = record ? platform::readSmallFileIn(*record, "gitdir", kGitFileCap) : std::nullopt;
  if (!gitdir) return std::nullopt;
  const std::string value(trimWhitespace(gitdir->content));
  const auto named = platform::identityOf(!value.empty() && value.front() == '/' ? value : *real + "/" + value);
  if (!named || *named != dotGit) return std::nullopt;
  return HeldRecord{std::move(*folders), std::move(*record), std::move(id), *real};
}

// What the worktree's own .git file says, read through the worktree without following a link.
void readRecord(HeldWorktree& held, const std::string& path) {
  const auto dotGit = platform::readSmallFileIn(held.folder, ".git", kGitFileCap);
  if (!dotGit) {
    const auto info = held.folder.info(".git");
    held.claimsRecord = info && info->type == platform::EntryType::symlink;
    return;
  }
  const auto records = Worktree::recordsNamed(path, dotGit->content);
  if (!records || records->find(kWorktreesMarker) == std::string::npos) return;
  held.claimsRecord = true;
  held.record = ownRecord(*records, dotGit->id);
}

}  // namespace

std::string openFailure(int error, bool itself) {
  if (error == EMFILE || error == ENFILE) return "No file descriptor was free to check it. Nothing was removed.";
  if (error == ENOENT) return "It is no longer there. Nothing was removed.";
  // O_NOFOLLOW with O_DIRECTORY says ENOTDIR for a link as for a file.
  if (error == ENOTDIR || error == ELOOP)
    return itself ? "A symbolic link or a file is in its place. Nothing was removed."
                  : "A symbolic link or a file is on the way to it. Nothing was removed.";
  return "Nothing was removed: " + std::generic_category().message(error);
}

Holding holdWorktree(const std::string& path, const std::string& repository) {
  errno = 0;
  std::optional<platform::Folder> holder = platform::Folder::openBelow(repository, agentFolders());
  if (!holder) return {std::nullopt, openFailure(errno, false)};
  std::optional<platform::Folder> folder = holder->child(lastPathComponent(path));
  if (!folder) return {std::nullopt, openFailure(errno, true)};
  Holding holding{HeldWorktree{std::move(*holder), std::move(*folder), false, std::nullopt, {}}, {}};
  readRecord(*holding.held, path);
  holding.held->mounts = platform::mountPointsWithin(path);
  return holding;
}

}  // namespace Disk
