#include "discovery/worktree.h"

#include "common/hash.h"
#include "common/path_text.h"
#include "common/text.h"
#include "common/utf8.h"
#include "platform/files.h"

#include <string_view>

namespace {

// git writes a line or two into .git and HEAD; anything larger is not git's.
constexpr std::size_t kMetadataCap = 64 * 1024;
constexpr std::string_view kWorktreesMarker = "/.git/worktrees/";
constexpr std::string_view kAgentMarker = "/.claude/worktrees/";
constexpr std::string_view kBranchPrefix = "ref: refs/heads/";

std::optional<std::string> readText(const std::string& path) {
  auto content = platform::readSmallFile(path, kMetadataCap);
  if (!content || repairUtf8(*content) != *content) return std::nullopt;  // not UTF-8
  return content;
}

// The value of the first "gitdir:" line; git writes exactly one.
std::optional<std::string> gitdirValue(std::string_view text) {
  static constexpr std::string_view kKey = "gitdir:";
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.substr(0, kKey.size()) == kKey) return std::string(trimmed(line.substr(kKey.size()), " \t"));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return std::nullopt;
}

// Relative gitdir values are joined as text: ".." stays, as git itself wrote it.
std::optional<std::string> administrativeFolder(const std::string& root) {
  auto text = readText(root + "/.git");
  if (!text) return std::nullopt;
  return Worktree::recordsNamed(root, *text);
}

std::optional<std::string> branchOf(const std::string& administrative) {
  auto head = readText(administrative + "/HEAD");
  if (!head) return std::nullopt;
  std::string_view text = trimWhitespace(*head);
  if (text.substr(0, kBranchPrefix.size()) != kBranchPrefix) return std::nullopt;
  return std::string(text.substr(kBranchPrefix.size()));
}

// The folder above path, as text; "/" above a top-level folder.
std::string folderAbove(std::string_view path) {
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return "/";
  std::size_t slash = path.rfind('/', end);
  if (slash == std::string_view::npos) return "";
  std::size_t parentEnd = path.find_last_not_of('/', slash);
  return parentEnd == std::string_view::npos ? "/" : std::string(path.substr(0, parentEnd + 1));
}

// A vanished agent worktree, named by the first component after "/.claude/worktrees/".
std::optional<Worktree> missingAgentWorktree(const std::string& path) {
  std::size_t marker = path.find(kAgentMarker);
  if (marker == std::string::npos) return std::nullopt;
  std::string_view after = std::string_view(path).substr(marker + kAgentMarker.size());
  std::size_t begin = after.find_first_not_of('/');
  if (begin == std::string_view::npos) return std::nullopt;
  std::string name(after.substr(begin, after.find('/', begin) - begin));
  std::string repository = path.substr(0, marker);
  return Worktree{repository + std::string(kAgentMarker) + name, name, std::nullopt, repository, true};
}

}  // namespace

std::string Worktree::label() const {
  if (!branch || *branch == name || *branch == "worktree-" + name) return name;
  return name + " on " + *branch;
}

std::optional<std::string> Worktree::recordsNamed(const std::string& root, const std::string& text) {
  if (repairUtf8(text) != text) return std::nullopt;
  auto value = gitdirValue(text);
  if (!value) return std::nullopt;
  return !value->empty() && value->front() == '/' ? *value : root + "/" + *value;
}

std::optional<std::string> Worktree::records() const { return administrativeFolder(root); }

std::optional<Worktree> Worktree::read(const std::string& root) {
  auto administrative = administrativeFolder(root);
  if (!administrative) return std::nullopt;
  // A .git file pointing elsewhere (a submodule's) is not a linked worktree.
  std::size_t marker = administrative->find(kWorktreesMarker);
  if (marker == std::string::npos) return std::nullopt;
  return Worktree{root, lastPathComponent(root), branchOf(*administrative), administrative->substr(0, marker), false};
}

// The walk comes first: while the main repository exists, a path in a removed agent worktree
// meets the repository's .git folder on the way up and is nobody's worktree.
std::optional<Worktree> Worktree::containing(const std::string& path) {
  if (path.empty() || path.front() != '/') return std::nullopt;
  // The file-system root itself is never tested, however many slashes name it.
  for (std::string candidate = path; candidate.find_first_not_of('/') != std::string::npos;
       candidate = folderAbove(candidate)) {
    std::string git = candidate + "/.git";
    if (platform::isFolder(git)) return std::nullopt;
    if (platform::exists(git)) return read(candidate);
  }
  if (platform::exists(path)) return std::nullopt;
  return missingAgentWorktree(path);
}

std::size_t std::hash<Worktree>::operator()(const Worktree& w) const noexcept {
  return hashing::of(w.root, w.name, w.branch, w.repository, w.missing);
}
