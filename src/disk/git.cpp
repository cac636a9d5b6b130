/*
 * Looks for git once, on the first call, and returns that same answer on every later call.
 */
#include "disk/git.h"

#include "platform/programs.h"

namespace Git {

const std::optional<std::string>& path() {
  static const std::optional<std::string> found = platform::firstExecutable(platform::gitCandidates());
  return found;
}

}  // namespace Git
