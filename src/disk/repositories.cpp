#include "disk/repositories.h"

#include "common/plain_path.h"
#include "discovery/worktree.h"
#include "disk/disk_context.h"
#include "disk/folder_names.h"
#include "disk/transcript_cwd.h"
#include "platform/bounded_probe.h"
#include "platform/dir_listing.h"
#include "platform/file_start.h"
#include "platform/files.h"

#include <filesystem>
#include <optional>
#include <set>
#include <string_view>
#include <unordered_map>

namespace Disk {

namespace {

// Only the start of a transcript is read: the working folder is on its first lines.
constexpr std::size_t kTranscriptStart = 256 * 1024;

bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

std::optional<std::string> lookUp(ProjectFolders& known, const std::string& name) {
  std::lock_guard lock(known.reading);
  auto found = known.byName.find(name);
  if (found == known.byName.end()) return std::nullopt;
  return found->second;
}

// The working folder recorded in the project's first transcript; only that one is ever tried.
std::optional<std::string> readProjectFolder(const std::string& project) {
  auto names = detail::sortedNames(project);
  if (!names) return std::nullopt;
  for (const std::string& name : *names) {
    if (!endsWith(name, ".jsonl")) continue;
    auto start = platform::readFileStart(project + "/" + name, kTranscriptStart);
    return start ? detail::transcriptCwd(*start) : std::nullopt;
  }
  return std::nullopt;
}

void addProjectFolders(const std::string& home, ProjectFolders& known, std::vector<std::string>& candidates) {
  if (home.empty()) return;  // never read /.claude of the whole machine
  const std::string projects = home + "/.claude/projects";
  auto names = detail::sortedNames(projects);
  if (!names) return;
  for (const std::string& name : *names) {
    if (auto folder = lookUp(known, name)) {
      candidates.push_back(*folder);
      continue;
    }
    // A transcript may lie on a mount that stopped answering: then the project is tried again next
    // time.
    auto folder = platform::boundedProbe("project folder " + projects + "/" + name,
                                         [project = projects + "/" + name] { return readProjectFolder(project); })
                      .value_or(std::nullopt);
    if (!folder) continue;
    {
      std::lock_guard lock(known.reading);
      known.byName.emplace(name, *folder);
    }
    candidates.push_back(*folder);
  }
}

// A folder taken from outside text must be absolute and plain, so that walking up its text walks
// up the file system: no NUL, no empty, "." or ".." component.
bool isPlainFolder(std::string_view path) {
  if (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  return path == "/" || isPlainAbsolute(path);
}

// The path without its last component; "/" above a top-level folder.
std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 || slash == std::string::npos ? "/" : path.substr(0, slash);
}

// The repository that folder lies in; a linked worktree's own .git file gives its main repository,
// and any other .git file (a submodule's) ends the walk without one.
std::optional<std::string> repositoryOf(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  for (; folder.size() > 1; folder = parentOf(folder)) {
    const std::string git = folder + "/.git";
    if (platform::isFolder(git)) return folder;
    if (!platform::exists(git)) continue;
    auto worktree = Worktree::read(folder);
    return worktree ? worktree->repository : std::nullopt;
  }
  return std::nullopt;
}

// A repository found, with what tells it apart from the same folder reached by another path.
struct Found {
  std::string path;
  std::optional<platform::FileId> id;  // absent when it cannot be opened
  bool real = false;  // the path leads there through no symbolic link
};

std::optional<Found> findRepository(const std::string& candidate) {
  std::optional<std::string> repository = repositoryOf(candidate);
  if (!repository) return std::nullopt;
  std::optional<platform::Folder> folder = platform::Folder::openBelow(*repository, {});
  std::error_code error;
  const bool real = std::filesystem::canonical(*repository, error).native() == *repository && !error;
  return Found{std::move(*repository), folder ? folder->identity() : std::nullopt, real};
}

bool preferred(const Found& one, const Found& other) {
  return one.real != other.real ? one.real : one.path < other.path;
}

// One path per repository folder: the one without a link when there is one, else the first by
// bytes; sorted by bytes.
std::vector<std::string> onePathEach(const std::vector<Found>& repositories) {
  std::set<std::string> paths;
  std::unordered_map<platform::FileId, const Found*> chosen;
  for (const Found& repository : repositories) {
    if (!repository.id) {
      paths.insert(repository.path);
      continue;
    }
    const Found*& kept = chosen.try_emplace(*repository.id, &repository).first->second;
    if (preferred(repository, *kept)) kept = &repository;
  }
  for (const auto& [id, repository] : chosen) paths.insert(repository->path);
  return {paths.begin(), paths.end()};
}

}  // namespace

ProjectFolders& folderOfProject() {
  static ProjectFolders* shared = new ProjectFolders;  // outlives every thread that may still use it
  return *shared;
}

std::vector<std::string> repositories(const std::vector<std::string>& extra) {
  return repositories(extra, home(), folderOfProject());
}

std::vector<std::string> repositories(const std::vector<std::string>& extra, const std::string& home,
                                      ProjectFolders& known) {
  std::vector<std::string> candidates = extra;
  addProjectFolders(home, known, candidates);
  std::vector<Found> repositories;
  for (const std::string& candidate : std::set<std::string>(candidates.begin(), candidates.end())) {
    if (!isPlainFolder(candidate)) continue;
    // Working folders may lie on a mount that stopped answering: such a folder gives no repository.
    auto repository = platform::boundedProbe("repository " + candidate, [candidate] { return findRepository(candidate); })
                          .value_or(std::nullopt);
    if (repository) repositories.push_back(std::move(*repository));
  }
  return onePathEach(repositories);
}

}  // namespace Disk
