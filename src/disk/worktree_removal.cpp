#include "disk/worktree_removal.h"

#include "common/path_text.h"
#include "common/plain_path.h"
#include "common/utf8.h"
#include "discovery/shell.h"
#include "discovery/worktree.h"
#include "disk/worktrees.h"
#include "platform/bounded_probe.h"
#include "platform/dir_listing.h"
#include "platform/files.h"
#include "platform/mount_points.h"
#include "platform/remove_tree.h"
#include "platform/trash.h"

#include <filesystem>
#include <string_view>
#include <vector>

namespace Disk {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kAgentFolder = "/.claude/worktrees/";
constexpr std::size_t kGitdirCap = 64 * 1024;  // git writes one line

const std::string kNothing = "Nothing to remove";
const std::string kChanged = "It changed since the list was made. Nothing was removed.";

bool sameState(const DiskItem::State& now, const DiskItem::State& listed) {
  return now.kind == listed.kind && (now.kind != DiskItem::State::Case::busy || now.reason == listed.reason);
}

std::optional<std::string> canonical(const std::string& path) {
  std::error_code error;
  fs::path real = fs::canonical(path, error);
  if (error) return std::nullopt;
  return real.native();
}

// What the removal acts through, found just before it acts: the folder that holds the worktree
// and the worktree itself, both opened from the repository down without following a link, so that
// git and the Trash reach these very folders whatever a name on the way is swapped for by then.
struct Checked {
  platform::Folder holder;  // <repository>/.claude/worktrees
  platform::Folder folder;  // the worktree
  std::optional<std::string> records;  // the record folder its .git names
  std::optional<RecordFolder> own;     // that record, when it is this very worktree's
  std::vector<std::string> mounts;     // mount points inside the worktree
};

// Absent when a step below the repository is a link, or is gone.
std::optional<Checked> check(const std::string& path, const std::string& repository) {
  std::optional<platform::Folder> holder = platform::Folder::openBelow(repository, agentFolders());
  std::optional<platform::Folder> folder = holder ? holder->child(lastPathComponent(path)) : std::nullopt;
  if (!folder) return std::nullopt;
  Checked checked{std::move(*holder), std::move(*folder), std::nullopt, std::nullopt, {}};
  const std::optional<Worktree> found = Worktree::read(path);
  checked.records = found ? found->records() : std::nullopt;
  // A worktree of another repository placed here is still removed through its own record.
  if (found && found->repository) checked.own = ownRecordFolder(path, *found->repository, checked.records);
  checked.mounts = platform::mountPointsWithin(path);
  return checked;
}

// Clean: git removes it, after lifting a lock that no running agent holds. git starts inside the
// opened worktree and is handed ".", so it can only match this very folder against its records.
std::optional<std::string> removeWithGit(const Checked& checked, const std::optional<std::string>& git) {
  if (!git) return "git was not found";
  const std::string repository = "--git-dir=" + parentFolder(checked.own->worktrees);
  const int inside = checked.folder.descriptor();
  if (checked.records && platform::exists(*checked.records + "/locked"))
    Shell::failure(*git, {repository, "worktree", "unlock", "."}, inside);
  return Shell::failure(*git, {repository, "worktree", "remove", "."}, inside);
}

// With changes: to the Trash whole, then only its own record goes. git's prune is not run: it
// would drop the records of every other worktree of the repository whose folder is missing too.
std::optional<std::string> moveWorktreeToTrash(const Checked& checked, const std::string& path,
                                               const RemovalServices& services) {
  if (auto failure = platform::moveToTrash(checked.holder, lastPathComponent(path), path, services.trash))
    return failure;
  if (services.git && checked.own)
    platform::removeTree(checked.own->worktrees, checked.own->id);  // a leftover record is harmless
  return std::nullopt;
}

// git deletes ignored files as well, and the Trash would take a mount along into it: a worktree
// with another file system mounted inside stays whole.
std::optional<std::string> mountInside(const Checked& checked) {
  if (checked.mounts.empty()) return std::nullopt;
  return "Nothing was removed: another file system is mounted at " + checked.mounts.front();
}

}  // namespace

bool isAgentWorktreeOf(const std::string& path, const std::string& repository) {
  if (!isPlainAbsolute(repository)) return false;
  const std::string folder = repository + std::string(kAgentFolder);
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         isPlainComponent(std::string_view(path).substr(folder.size()));
}

std::optional<RecordFolder> ownRecordFolder(const std::string& path, const std::string& repository,
                                            const std::optional<std::string>& records) {
  if (!records || !platform::isRealFolder(path)) return std::nullopt;
  // Relative gitdir values leave ".." in records: only resolved paths compare.
  auto real = canonical(*records);
  auto worktrees = canonical(repository + "/.git/worktrees");
  if (!real || !worktrees || real->size() <= worktrees->size() + 1 ||
      real->compare(0, worktrees->size(), *worktrees) != 0 || (*real)[worktrees->size()] != '/')
    return std::nullopt;
  std::string id = real->substr(worktrees->size() + 1);
  if (!isPlainComponent(id)) return std::nullopt;
  // A copied worktree folder still points at the record of the one it was copied from.
  auto gitdir = platform::readSmallFile(*real + "/gitdir", kGitdirCap);
  if (!gitdir) return std::nullopt;
  std::string value(trimWhitespace(*gitdir));
  auto named = canonical(!value.empty() && value.front() == '/' ? value : *real + "/" + value);
  auto own = canonical(path + "/.git");
  if (!named || !own || *named != *own) return std::nullopt;
  return RecordFolder{*worktrees, std::move(id)};
}

RemovalOutcome removeWorktree(const DiskItem& item, const Context& context, const RemovalServices& services) {
  if (item.paths.empty() || !item.repository) return {kNothing};
  const std::string& path = item.paths.front();
  const std::string& repository = *item.repository;
  if (!isAgentWorktreeOf(path, repository)) return {kNothing};
  const DiskItem now = worktree(path, repository, context, services.git);
  if (!sameState(now.state, item.state)) return {kChanged, now.state};
  if (item.state.kind == DiskItem::State::Case::busy) return {item.state.reason};
  // Its files may have stopped answering since they were read: the check has a deadline too.
  const std::optional<std::optional<Checked>> checked =
      platform::boundedProbe("worktree removal " + path, [path, repository] { return check(path, repository); });
  if (!checked) return {kChanged, DiskItem::State::busy(std::string(kUnreadInTime))};
  // A link on the way is not the folder that was listed; git's record must name this very folder.
  const bool clean = item.state.kind == DiskItem::State::Case::removable;
  if (!*checked || (clean && !(*checked)->own)) return {kChanged};
  if (auto mounted = mountInside(**checked)) return {mounted};
  return {clean ? removeWithGit(**checked, services.git) : moveWorktreeToTrash(**checked, path, services)};
}

}  // namespace Disk
