#include "disk/worktree_removal.h"

#include "common/plain_path.h"
#include "common/utf8.h"
#include "discovery/shell.h"
#include "discovery/worktree.h"
#include "disk/worktrees.h"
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

// Clean: git removes it, after lifting a lock that no running agent holds.
std::optional<std::string> removeWithGit(const std::string& path, const std::string& repository,
                                         const std::optional<std::string>& records,
                                         const std::optional<std::string>& git) {
  if (!git) return "git was not found";
  if (records && platform::exists(*records + "/locked"))
    Shell::failure(*git, {"-C", repository, "worktree", "unlock", path});
  return Shell::failure(*git, {"-C", repository, "worktree", "remove", path});
}

// With changes: to the Trash whole, then only its own record goes. git's prune is not run: it
// would drop the records of every other worktree of the repository whose folder is missing too.
std::optional<std::string> moveWorktreeToTrash(const std::string& path, const std::string& repository,
                                               const std::optional<std::string>& records,
                                               const RemovalServices& services) {
  const std::optional<RecordFolder> own = ownRecordFolder(path, repository, records);
  if (auto failure = platform::moveToTrash(path, services.trash)) return failure;
  if (services.git && own) platform::removeTree(own->worktrees, own->id);  // a leftover record is harmless
  return std::nullopt;
}

// git deletes ignored files as well, and the Trash would take a mount along into it: a worktree
// with another file system mounted inside stays whole.
std::optional<std::string> mountInside(const std::string& path) {
  const std::vector<std::string> mounts = platform::mountPointsWithin(path);
  if (mounts.empty()) return std::nullopt;
  return "Nothing was removed: another file system is mounted at " + mounts.front();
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
  // A busy worktree is left before anything more of it is read: its files may not answer.
  if (item.state.kind == DiskItem::State::Case::busy) return {item.state.reason};
  const std::optional<Worktree> found = Worktree::read(path);
  const std::optional<std::string> records = found ? found->records() : std::nullopt;
  const bool clean = item.state.kind == DiskItem::State::Case::removable;
  // git follows a link to the worktree it leads to: only the folder that git's own record names
  // is handed to it, and only a real folder goes to the Trash.
  if (!(clean ? ownRecordFolder(path, repository, records).has_value() : platform::isRealFolder(path)))
    return {kChanged};
  if (auto mounted = mountInside(path)) return {mounted};
  return {clean ? removeWithGit(path, repository, records, services.git)
                : moveWorktreeToTrash(path, repository, records, services)};
}

}  // namespace Disk
