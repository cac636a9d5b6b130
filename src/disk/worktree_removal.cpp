#include "disk/worktree_removal.h"

#include "common/path_text.h"
#include "common/plain_path.h"
#include "disk/held_worktree.h"
#include "disk/worktree_checks.h"
#include "disk/worktrees.h"
#include "platform/bounded_probe.h"
#include "platform/remove_tree.h"
#include "platform/set_aside.h"
#include "platform/trash.h"

#include <cerrno>
#include <string_view>

namespace Disk {

namespace {

using State = DiskItem::State;

constexpr std::string_view kAgentFolder = "/.claude/worktrees/";

const std::string kNothing = "Nothing to remove";
const std::string kChanged = "It changed since the list was made. Nothing was removed.";
const std::string kNotBack = "Its git record does not point back to it. Nothing was removed.";
const std::string kSubmodules = "Working trees containing submodules cannot be moved or removed. Nothing was removed.";
const std::string kMoved = "It was moved while it was being removed. Nothing was removed.";
const std::string kLocked = "Another removal is working on it already. Nothing was removed.";
const std::string kLate = "Its files could not be read in time. Nothing was removed.";

bool sameState(const State& now, const State& listed) {
  return now.kind == listed.kind && (now.kind != State::Case::busy || now.reason == listed.reason);
}

RemovalOutcome gitFailed(const std::string& message) {
  return {"Nothing was removed: git could not check it: " + message, State::uncommitted()};
}

RemovalOutcome late() { return {kLate, State::busy(std::string(kUnreadInTime))}; }

void step(const RemovalServices& services, RemovalStep reached) {
  if (services.stepping) services.stepping(reached);
}

// A listed clean worktree that now reads as holding changes may only have a git that fails on it:
// then git's own words say why.
RemovalOutcome changedSince(const DiskItem& now, const std::string& path, const std::string& repository,
                            const RemovalServices& services) {
  const RemovalOutcome changed{kChanged, now.state};
  if (now.state.kind != State::Case::uncommitted || !services.git) return changed;
  errno = 0;
  auto folder = platform::Folder::openBelow(repository, {".claude", "worktrees", lastPathComponent(path)});
  if (!folder && (errno == EMFILE || errno == ENFILE)) return {openFailure(errno, true)};
  const std::optional<GitAnswer> answer = folder ? isCleanNow(*services.git, *folder) : std::nullopt;
  return answer && answer->failure ? gitFailed(*answer->failure) : changed;
}

// The worktree as set aside: its private name and the path that name has, or why it stayed.
struct Aside {
  std::string name;
  std::string path;
  std::optional<RemovalOutcome> refused;
};

// The worktree back under its own name after a refusal; when it cannot go back (its name was
// taken meanwhile), the reason says where it stays, and the next look lists it there.
RemovalOutcome putBack(const HeldWorktree& held, const Aside& aside, const std::string& path, RemovalOutcome outcome) {
  if (platform::putBack(held.holder, aside.name, lastPathComponent(path), held.folder)) return outcome;
  if (platform::holds(held.holder, aside.name, held.folder) && outcome.reason)
    *outcome.reason += " It was left at " + aside.path + ".";
  return outcome;
}

// Everything after this acts on the worktree as set aside, through the folders held for it: a
// link, or another folder, put at either of its names meanwhile leads nowhere.
Aside setAside(const HeldWorktree& held, const std::string& path, const RemovalServices& services,
               const std::string& failed) {
  if (services.touching) services.touching(path);
  platform::Aside aside = platform::setAside(held.holder, lastPathComponent(path), held.folder);
  if (aside.locked) return {{}, {}, RemovalOutcome{kLocked}};
  if (aside.replaced) return {{}, {}, RemovalOutcome{kMoved}};
  if (aside.failure) return {{}, {}, RemovalOutcome{failed + *aside.failure}};
  step(services, RemovalStep::setAside);
  return {aside.name, parentFolder(path) + "/" + aside.name, std::nullopt};
}

// What git's own removal checks before it acts, asked again of the very folder set aside: no lock
// an agent holds, and nothing modified or untracked. Absent when it still holds.
std::optional<RemovalOutcome> recheck(const HeldWorktree& held, const Aside& aside, const std::string& git,
                                      const RemovalServices& services) {
  step(services, RemovalStep::checking);
  if (!platform::holds(held.holder, aside.name, held.folder)) return RemovalOutcome{kMoved};
  if (auto reason = lockOfRecord(held.record->folder)) return RemovalOutcome{kChanged, State::busy(*reason)};
  const std::optional<GitAnswer> clean = isCleanNow(git, held.folder);
  step(services, RemovalStep::checked);
  if (!clean) return late();
  if (clean->failure) return gitFailed(*clean->failure);
  if (!clean->yes) return RemovalOutcome{kChanged, State::uncommitted()};
  // git looked at the folder by the path it was started in: that path must still be this folder.
  if (!platform::holds(held.holder, aside.name, held.folder)) return RemovalOutcome{kMoved};
  return std::nullopt;
}

// git's record of the worktree, while its name still holds the very record that pointed back. The
// branch stays, as git's own removal leaves it; a record left behind is harmless (git prunes it).
void dropRecord(const HeldRecord& record, const RemovalServices& services) {
  step(services, RemovalStep::droppingRecord);
  platform::removeHeldFolder(record.worktrees, record.id, record.folder, record.path);
}

// Clean: deleted for good, then its record goes, as git would do it; but git deletes by path,
// and a folder swapped in for the worktree while it works would be deleted in its place.
RemovalOutcome deleteWorktree(const HeldWorktree& held, const std::string& path, const RemovalServices& services) {
  const Aside aside = setAside(held, path, services, "Could not delete " + path + ": ");
  if (aside.refused) return *aside.refused;
  if (auto changed = recheck(held, aside, *services.git, services)) return putBack(held, aside, path, *changed);
  step(services, RemovalStep::deleting);
  if (!platform::holds(held.holder, aside.name, held.folder)) return putBack(held, aside, path, {kMoved});
  if (auto failure = platform::removeHeldFolder(held.holder, aside.name, held.folder, path, services.touching))
    return putBack(held, aside, path, {failure});  // what is left shows again where it was
  dropRecord(*held.record, services);
  return {};
}

// With changes: to the Trash whole, then only its own record goes, when it may. git's prune is not
// run: it would drop the records of every other worktree of the repository whose folder is missing
// too.
RemovalOutcome moveWorktreeToTrash(const HeldWorktree& held, const std::string& path, const RemovalServices& services,
                                   bool dropsRecord) {
  const Aside aside = setAside(held, path, services, "Could not move " + path + " to the Trash: ");
  if (aside.refused) return *aside.refused;
  step(services, RemovalStep::trashing);
  if (!platform::holds(held.holder, aside.name, held.folder)) return putBack(held, aside, path, {kMoved});
  if (auto failure = platform::moveToTrash(held.holder, aside.name, path, services.trash, held.folder))
    return putBack(held, aside, path, {failure});
  if (dropsRecord) dropRecord(*held.record, services);
  return {};
}

// What git refuses to remove is refused before anything moves: a worktree with submodules, whose
// record may hold the only copy of their commits. Whether its record may go with it: a worktree
// with changes that git cannot read goes to the Trash all the same, and keeps its record.
struct RecordCheck {
  std::optional<RemovalOutcome> refused;
  bool dropsRecord = false;
};
RecordCheck checkRecord(const HeldWorktree& held, const std::optional<std::string>& git, bool clean) {
  if (!git || !held.record) return {};
  const std::optional<GitAnswer> submodules = holdsSubmodules(*git, held.folder, held.record->folder);
  if (!submodules) return {late()};
  if (submodules->yes) return {RemovalOutcome{kSubmodules}};
  if (submodules->failure) return {clean ? std::optional(gitFailed(*submodules->failure)) : std::nullopt};
  return {std::nullopt, true};
}

}  // namespace

bool isAgentWorktreeOf(const std::string& path, const std::string& repository) {
  if (!isPlainAbsolute(repository)) return false;
  const std::string folder = repository + std::string(kAgentFolder);
  return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         isPlainComponent(std::string_view(path).substr(folder.size()));
}

RemovalOutcome removeWorktree(const DiskItem& item, const Context& context, const RemovalServices& services) {
  if (item.paths.empty() || !item.repository) return {kNothing};
  const std::string& path = item.paths.front();
  const std::string& repository = *item.repository;
  if (!isAgentWorktreeOf(path, repository)) return {kNothing};
  const DiskItem now = worktree(path, repository, context, services.git);
  if (!sameState(now.state, item.state)) return changedSince(now, path, repository, services);
  if (item.state.kind == State::Case::busy) return {item.state.reason};
  // Its files may have stopped answering since they were read: the check has a deadline too.
  std::optional<Holding> holding =
      platform::boundedProbe("worktree removal " + path, [path, repository] { return holdWorktree(path, repository); });
  if (!holding) return late();
  if (!holding->held) return {holding->refused};
  const HeldWorktree& held = *holding->held;
  const bool clean = item.state.kind == State::Case::removable;
  // git's record must name this very folder, or git itself would refuse: "does not point back".
  if (clean && !held.record) return {held.claimsRecord ? kNotBack : kChanged};
  if (clean && !services.git) return {"git was not found"};
  // A clean worktree would go with its ignored files, and the Trash would take a mount along.
  if (!held.mounts.empty()) return {"Nothing was removed: another file system is mounted at " + held.mounts.front()};
  const RecordCheck record = checkRecord(held, services.git, clean);
  if (record.refused) return *record.refused;
  return clean ? deleteWorktree(held, path, services) : moveWorktreeToTrash(held, path, services, record.dropsRecord);
}

}  // namespace Disk
