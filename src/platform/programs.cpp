/*
 * Picks a program's path from candidates in order, taking the first that is a regular file this
 * process may execute.
 */
#include "platform/programs.h"

#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::string> firstExecutable(const std::vector<std::string>& candidates) {
  for (const std::string& candidate : candidates) {
    struct stat info {};
    // The type is checked as well because a folder also passes access with X_OK.
    if (::stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(candidate.c_str(), X_OK) == 0)
      return candidate;
  }
  return std::nullopt;
}

const std::vector<std::string>& gitCandidates() {
  static const std::vector<std::string> candidates = {
      "/usr/bin/git", "/usr/local/bin/git", "/opt/homebrew/bin/git", "/home/linuxbrew/.linuxbrew/bin/git"};
  return candidates;
}

}  // namespace platform
