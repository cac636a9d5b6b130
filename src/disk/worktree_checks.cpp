#include "disk/worktree_checks.h"

#include "common/utf8.h"
#include "platform/spawn.h"

#include <string_view>

namespace Disk {

namespace {

// git in the open folder, both of its streams read as one, so that a failure brings its message.
platform::SpawnResult askGit(const std::string& git, const platform::Folder& folder,
                             std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "--no-optional-locks");
  platform::SpawnRequest request{git, std::move(arguments), {}, platform::PipedStream::both};
  request.workingFolder = folder.descriptor();
  return platform::spawn(request);
}

// git's own words when it did not end normally; absent when it did.
std::optional<std::string> failureOf(const platform::SpawnResult& result) {
  if (result.launchError) return result.launchError;
  if (result.exitStatus == 0 && !result.overflowed) return std::nullopt;
  const std::string said = result.overflowed ? "" : std::string(trimWhitespace(repairUtf8(result.output)));
  return said.empty() ? "git failed" : said;
}

// A gitlink entry of "git ls-files --stage -z": "160000 <object> <stage>\t<path>".
bool listsGitlink(std::string_view entries) {
  constexpr std::string_view kGitlink = "160000 ";
  for (std::size_t begin = 0; begin < entries.size();) {
    std::size_t end = entries.find('\0', begin);
    if (end == std::string_view::npos) end = entries.size();
    if (entries.substr(begin, end - begin).starts_with(kGitlink)) return true;
    begin = end + 1;
  }
  return false;
}

}  // namespace

std::optional<GitAnswer> isCleanNow(const std::string& git, const platform::Folder& folder) {
  const platform::SpawnResult status = askGit(git, folder, {"status", "--porcelain"});
  if (status.timedOut) return std::nullopt;
  if (auto failure = failureOf(status)) return GitAnswer{false, failure};
  return GitAnswer{status.output.empty(), std::nullopt};
}

std::optional<GitAnswer> holdsSubmodules(const std::string& git, const platform::Folder& folder,
                                         const platform::Folder& record) {
  if (record.info("modules")) return GitAnswer{true, std::nullopt};
  const platform::SpawnResult index = askGit(git, folder, {"ls-files", "--stage", "-z"});
  if (index.timedOut) return std::nullopt;
  if (auto failure = failureOf(index)) return GitAnswer{false, failure};
  return GitAnswer{listsGitlink(index.output), std::nullopt};
}

}  // namespace Disk
