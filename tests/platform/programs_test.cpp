/*
 * Checks that firstExecutable returns the first listed path that can be run: it skips a missing
 * path, a file without execute permission and a folder, and it gives nullopt when nothing
 * qualifies or the list is empty. It also checks that gitCandidates lists its fixed paths in order
 * of preference.
 */
#include "platform/programs.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

TEST(Programs, FirstExecutableSkipsWhatCannotRun) {
  TempFolder folder;
  writeFile(folder / "plain", "data");
  writeFile(folder / "tool", "#!/bin/sh\n");
  ::chmod((folder / "tool").c_str(), 0755);
  ::mkdir((folder / "folder").c_str(), 0755);
  ::chmod((folder / "folder").c_str(), 0755);

  EXPECT_EQ(platform::firstExecutable({folder / "missing", folder / "plain", folder / "folder", folder / "tool"}),
            folder / "tool");
  EXPECT_EQ(platform::firstExecutable({folder / "missing", folder / "plain", folder / "folder"}), std::nullopt);
  EXPECT_EQ(platform::firstExecutable({}), std::nullopt);
}

TEST(Programs, CandidatesInOrderOfPreference) {
  const std::vector<std::string> git = {"/usr/bin/git", "/usr/local/bin/git", "/opt/homebrew/bin/git",
                                        "/home/linuxbrew/.linuxbrew/bin/git"};
  EXPECT_EQ(platform::gitCandidates(), git);
}
