#include "disk/worktree_removal.h"

#include "common/path_text.h"
#include "common/plain_path.h"
#include "common/utf8.h"
#include "discovery/worktree.h"
#include "disk/worktrees.h"
#include "platform/bounded_probe.h"
#include "platform/dir_listing.h"
#include "platform/files.h"
#include "platform/mount_points.h"
#include "platform/remove_tree.h"
#include "platform/set_aside.h"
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
// the deletion and the Trash reach these very folders whatever a name on the way is swapped for by
// then.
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

// The checked worktree under a private name beside its own, or why it stays where it is.
struct Aside {
  std::string name;
  std::optional<RemovalOutcome> refused;
};

// Everything after this acts on the worktree as set aside, through the folders opened for the
// check: a link put at its name meanwhile leads nowhere.
Aside setAside(const Checked& checked, const std::string& path, const RemovalServices& services,
               const std::string& failed) {
  if (services.touching) services.touching(path);
  platform::Aside aside = platform::setAside(checked.holder, lastPathComponent(path), checked.folder);
  if (aside.replaced) return {{}, RemovalOutcome{kChanged}};
  if (aside.failure) return {{}, RemovalOutcome{failed + *aside.failure}};
  return {std::move(aside.name), std::nullopt};
}

void putBack(const Checked& checked, const std::string& holding, const std::string& path) {
  platform::putBack(checked.holder, holding, lastPathComponent(path), checked.folder);
}

// What git's own removal checks before it acts, asked again of the folder set aside: no lock an
// agent holds, and nothing modified or untracked. Absent when it still holds.
std::optional<RemovalOutcome> changedSinceChecked(const Checked& checked, const std::string& git) {
  if (auto reason = lockOfRecord(checked.own->worktrees + "/" + checked.own->id))
    return RemovalOutcome{kChanged, DiskItem::State::busy(*reason)};
  const std::optional<bool> clean = isClean(git, checked.folder);
  if (!clean) return RemovalOutcome{kChanged, DiskItem::State::busy(std::string(kUnreadInTime))};
  if (!*clean) return RemovalOutcome{kChanged, DiskItem::State::uncommitted()};
  return std::nullopt;
}

// git's record of the worktree, reached from its repository down without following a link. The
// branch stays, as git's own removal leaves it; a record left behind is harmless (git prunes it).
void dropRecord(const RecordFolder& own) {
  std::optional<platform::Folder> worktrees = platform::Folder::openBelow(own.repository, {".git", "worktrees"});
  if (worktrees) platform::removeTreeIn(*worktrees, own.id, own.worktrees + "/" + own.id);
}

// Clean: deleted for good, then its record goes, as git would do it; but git deletes by path,
// and a link swapped in for the worktree while it works would lead it into another folder.
RemovalOutcome deleteWorktree(const Checked& checked, const std::string& path, const RemovalServices& services) {
  if (!services.git) return {"git was not found"};
  Aside aside = setAside(checked, path, services, "Could not delete " + path + ": ");
  if (aside.refused) return *aside.refused;
  if (auto changed = changedSinceChecked(checked, *services.git)) {
    putBack(checked, aside.name, path);
    return *changed;
  }
  if (auto failure = platform::removeTreeIn(checked.holder, aside.name, path, services.touching)) {
    putBack(checked, aside.name, path);  // what is left shows again where it was, with the reason
    return {failure};
  }
  dropRecord(*checked.own);
  return {};
}

// With changes: to the Trash whole, then only its own record goes. git's prune is not run: it
// would drop the records of every other worktree of the repository whose folder is missing too.
RemovalOutcome moveWorktreeToTrash(const Checked& checked, const std::string& path, const RemovalServices& services) {
  Aside aside = setAside(checked, path, services, "Could not move " + path + " to the Trash: ");
  if (aside.refused) return *aside.refused;
  if (auto failure = platform::moveToTrash(checked.holder, aside.name, path, services.trash)) {
    putBack(checked, aside.name, path);
    return {failure};
  }
  if (services.git && checked.own) dropRecord(*checked.own);
  return {};
}

// A clean worktree goes with its ignored files, and the Trash would take a mount along into it: a
// worktree with another file system mounted inside stays whole.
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
  auto main = canonical(repository);
  if (!real || !worktrees || !main || real->size() <= worktrees->size() + 1 ||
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
  return RecordFolder{*main, *worktrees, std::move(id)};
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
  return clean ? deleteWorktree(**checked, path, services) : moveWorktreeToTrash(**checked, path, services);
}

}  // namespace Disk
