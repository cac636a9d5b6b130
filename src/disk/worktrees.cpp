#include "disk/worktrees.h"

#include "common/format.h"
#include "common/path_text.h"
#include "common/shortage.h"
#include "common/text.h"
#include "common/utf8.h"
#include "disk/folder_names.h"
#include "disk/git.h"
#include "disk/repositories.h"
#include "platform/bounded_probe.h"
#include "platform/cores.h"
#include "platform/dir_listing.h"
#include "platform/files.h"
#include "platform/proc_fs.h"
#include "platform/set_aside.h"
#include "platform/spawn.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <mutex>
#include <string_view>
#include <thread>
#include <utility>

namespace Disk {

namespace {

constexpr std::size_t kLockCap = 64 * 1024;  // git writes one line of reason
constexpr std::string_view kSeparator = "  \u00B7  ";

struct Candidate {
  std::string path;
  std::string repository;
};

// The folders of an agent folder that are items, sorted: those not hidden, and those a removal
// left behind under a private name that cannot go back under their own.
std::vector<std::string> listedNames(platform::Folder& folder) {
  std::vector<std::string> names;
  for (std::string& name : detail::sortedFolderNames(folder)) {
    platform::Restored restored = platform::restoreLeftBehind(folder, name);
    switch (restored.outcome) {
      case platform::LeftBehind::notPrivate:
        if (name.front() != '.') names.push_back(std::move(name));
        break;
      case platform::LeftBehind::restored:
        names.push_back(std::move(restored.name));
        break;
      case platform::LeftBehind::stays:
        names.push_back(std::move(name));
        break;
      case platform::LeftBehind::leftAlone:
        break;
    }
  }
  std::sort(names.begin(), names.end());
  // A restored folder whose name also came in the listing (it went back meanwhile) counts once.
  names.erase(std::unique(names.begin(), names.end()), names.end());
  return names;
}

// (path, repository) for every real folder under each repository's .claude/worktrees, in order.
// Nothing below the repository is reached through a link: a link at .claude or at worktrees would
// make every folder it leads to a worktree, and git, asked to remove a linked worktree, would
// remove the one it leads to.
std::vector<Candidate> candidates(const std::vector<std::string>& repositories) {
  std::vector<Candidate> found;
  for (const std::string& repository : repositories) {
    std::optional<platform::Folder> folder = platform::Folder::openBelow(repository, agentFolders());
    if (!folder) continue;
    for (const std::string& name : listedNames(*folder))
      found.push_back({repository + "/.claude/worktrees/" + name, repository});
  }
  return found;
}

// The pid in the first "(pid <digits>" of a lock reason; absent when there is none or it does not
// fit 32 bits.
std::optional<std::int32_t> lockingPid(std::string_view reason) {
  constexpr std::string_view kMark = "(pid ";
  for (std::size_t at = reason.find(kMark); at != std::string_view::npos; at = reason.find(kMark, at + 1)) {
    std::string_view rest = reason.substr(at + kMark.size());
    std::size_t digits = 0;
    while (digits < rest.size() && rest[digits] >= '0' && rest[digits] <= '9') ++digits;
    if (digits == 0) continue;
    return readNumber<std::int32_t>(rest.substr(0, digits));
  }
  return std::nullopt;
}

bool runsClaude(std::int32_t pid) {
  // An ended claude that its parent has not reaped yet still has its name in the table.
  const std::optional<platform::ProcessState> state = platform::processState(pid);
  return state && lastPathComponent(state->name) == "claude" && !state->zombie();
}

// Clean only when git ran to a normal end and listed nothing: a git that failed, never started or
// was stopped could not check the worktree. Absent when git ran out of time: its files do not
// answer. A git that could not start for want of processes or memory says nothing of the worktree,
// and the look that asked it is cut short.
std::optional<bool> isClean(const std::string& git, const std::string& path) {
  const platform::SpawnResult status = platform::spawn(
      {git, {"--no-optional-locks", "-C", path, "status", "--porcelain"}, {}, platform::PipedStream::output});
  if (status.shortage) throw Shortage(status.shortage);
  if (status.timedOut) return std::nullopt;
  return status.exitStatus == 0 && status.output.empty();
}

// The text of git's lock file in the worktree's record folder; absent when there is none.
std::optional<std::string> lockText(const std::optional<std::string>& records) {
  if (!records) return std::nullopt;
  auto text = platform::readSmallFile(*records + "/locked", kLockCap);
  if (!text || repairUtf8(*text) != *text) return std::nullopt;
  return text;
}

std::optional<std::string> busyReason(const std::optional<std::string>& lockText) {
  if (!lockText) return std::nullopt;
  auto pid = lockingPid(*lockText);
  if (!pid) return "Locked in git";
  if (runsClaude(*pid)) return "An agent is working in it";
  return std::nullopt;  // a stale agent lock does not make the worktree busy
}

// What the files of a worktree folder and of its git record say.
struct Files {
  std::optional<Worktree> worktree;
  std::optional<std::string> lockText;
  std::optional<TimeStamp> touched;
};

Files readFiles(const std::string& path) {
  Files files;
  files.worktree = Worktree::read(path);
  auto records = files.worktree ? files.worktree->records() : std::nullopt;
  files.lockText = lockText(records);
  files.touched = lastTouched(path, records);
  return files;
}

// Files that did not answer in time may hold a lock or a session's work: such a worktree stays.
DiskItem::State stateOf(const std::string& path, const std::optional<Files>& files, const Context& context,
                        const std::optional<std::string>& git) {
  if (context.uses(path)) return DiskItem::State::busy("A session or a process is running in it");
  if (!files) return DiskItem::State::busy(std::string(kUnreadInTime));
  if (auto reason = busyReason(files->lockText)) return DiskItem::State::busy(*reason);
  if (!files->worktree || !git) return DiskItem::State::uncommitted();
  const std::optional<bool> clean = isClean(*git, path);
  if (!clean) return DiskItem::State::busy(std::string(kUnreadInTime));
  return *clean ? DiskItem::State::removable() : DiskItem::State::uncommitted();
}

std::string detailOf(const std::string& repository, const std::string& title, const Files& files) {
  std::string detail = lastPathComponent(repository);
  const std::optional<Worktree>& worktree = files.worktree;
  if (worktree && worktree->branch && *worktree->branch != title && *worktree->branch != "worktree-" + title)
    detail.append(kSeparator).append(*worktree->branch);
  if (files.touched) {
    auto seconds = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now() - *files.touched);
    detail.append(kSeparator).append("untouched for ").append(humanAge(std::max<std::int64_t>(seconds.count(), 0)));
  }
  return detail;
}

}  // namespace

std::vector<DiskItem> worktrees(const Context& context) {
  return worktrees(context, repositories(context.folders), Git::path());
}

std::vector<DiskItem> worktrees(const Context& context, const std::vector<std::string>& repositories,
                                const std::optional<std::string>& git) {
  const std::vector<Candidate> found = candidates(repositories);
  // Each decision waits mostly on git; every slot is written by exactly one worker.
  std::vector<DiskItem> items(found.size());
  std::atomic<std::size_t> next = 0;
  std::mutex lock;
  std::exception_ptr failure;  // the first decision cut short: the others stop, the list is thrown on
  auto work = [&] {
    try {
      for (std::size_t i = next++; i < found.size(); i = next++)
        items[i] = worktree(found[i].path, found[i].repository, context, git);
    } catch (...) {
      std::lock_guard guard(lock);
      if (!failure) failure = std::current_exception();
      next = found.size();
    }
  };
  std::size_t workers = std::min<std::size_t>(found.size(), std::max(2u, platform::usableCores()));
  std::vector<std::jthread> threads;
  try {
    for (std::size_t i = 1; i < workers; ++i) threads.emplace_back(work);
  } catch (...) {  // fewer helpers only take longer: this thread decides whatever is left
  }
  work();
  threads.clear();
  if (failure) std::rethrow_exception(failure);
  return items;
}

DiskItem worktree(const std::string& path, const std::string& repository, const Context& context) {
  return worktree(path, repository, context, Git::path());
}

DiskItem worktree(const std::string& path, const std::string& repository, const Context& context,
                  const std::optional<std::string>& git) {
  std::string title = lastPathComponent(path);
  // The folder may lie on a mount that stopped answering: its files are read with a deadline.
  const std::optional<Files> files =
      platform::boundedProbe("worktree files " + path, [path] { return readFiles(path); });
  DiskItem item;
  item.id = path;
  item.kind = DiskItem::Kind::worktree;
  item.state = stateOf(path, files, context, git);
  item.detail = detailOf(repository, title, files.value_or(Files{}));
  item.title = std::move(title);
  item.paths = {path};
  item.repository = repository;
  return item;
}

const std::vector<std::string>& agentFolders() {
  static const std::vector<std::string> folders = {".claude", "worktrees"};
  return folders;
}

std::optional<std::string> lock(const std::optional<Worktree>& worktree) {
  return busyReason(lockText(worktree ? worktree->records() : std::nullopt));
}

std::optional<std::string> lockOfRecord(const platform::Folder& records) {
  auto text = platform::readSmallFileIn(records, "locked", kLockCap);
  if (!text || repairUtf8(text->content) != text->content) return std::nullopt;
  return busyReason(text->content);
}

std::optional<TimeStamp> lastTouched(const std::string& folder, const std::optional<std::string>& records) {
  std::vector<std::string> paths = {folder};
  if (records) {
    paths.push_back(*records + "/HEAD");
    paths.push_back(*records + "/index");
  }
  std::optional<TimeStamp> latest;
  for (const std::string& path : paths)
    if (auto time = platform::modificationTime(path); time && (!latest || *time > *latest)) latest = time;
  return latest;
}

}  // namespace Disk
