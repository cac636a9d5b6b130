/*
 * Makes git in this process and its children ignore user and system configuration. HOME points at
 * a temporary folder kept for the process's life and the global configuration at /dev/null, with a
 * fixed author and committer and the C locale. runGit reports a missing git as its message.
 */
#include "support/git_sandbox.h"

#include "disk/git.h"
#include "discovery/shell.h"
#include "support/temp_folder.h"

#include <cstdlib>

std::optional<std::string> isolateGit() {
  static TempFolder home;  // removed when the test process ends
  ::setenv("HOME", home.path().c_str(), 1);
  ::setenv("GIT_CONFIG_NOSYSTEM", "1", 1);
  ::setenv("GIT_CONFIG_GLOBAL", "/dev/null", 1);
  ::setenv("GIT_AUTHOR_NAME", "t", 1);
  ::setenv("GIT_AUTHOR_EMAIL", "t@example.invalid", 1);
  ::setenv("GIT_COMMITTER_NAME", "t", 1);
  ::setenv("GIT_COMMITTER_EMAIL", "t@example.invalid", 1);
  ::setenv("LC_ALL", "C", 1);
  return Git::path();
}

std::optional<std::string> runGit(const std::vector<std::string>& arguments) {
  if (!Git::path()) return "git was not found";
  return Shell::failure(*Git::path(), arguments);
}
