/*
 * Checks `tallyEntries`, which takes an open `platform::Folder` and its listed entries. It adds up
 * the allocated bytes of singly linked regular files, records subfolder names, and collects files
 * with more than one link in `linked` by id and link count. Symbolic links and pipes are left out
 * of all three. An entry whose listed type is unknown is decided by a stat, with the same result
 * as a known type, and an entry that no longer exists is skipped.
 */
#include "disk/folder_tally.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;

// Some file systems leave the type out of the listing; a stat must then decide, with the same
// result as the listing's own types.
TEST(FolderTally, UnknownTypesGiveTheSameTallyAsListedTypes) {
  TempFolder temp;
  writeFile(temp / "single", std::string(9000, 'x'));
  writeFile(temp / "linked", std::string(5000, 'x'));
  fs::create_hard_link(temp / "linked", temp / "linked-too");
  writeFile(temp / "sub/inside", "x");
  fs::create_directory_symlink(temp / "sub", temp / "to-sub");
  fs::create_symlink(temp / "single", temp / "to-single");
  ASSERT_EQ(::mkfifo((temp / "pipe").c_str(), 0600), 0);

  std::optional<platform::Folder> folder = platform::Folder::open(temp.path());
  ASSERT_TRUE(folder);
  std::optional<std::vector<platform::DirEntry>> entries = folder->entries();
  ASSERT_TRUE(entries);
  std::vector<platform::DirEntry> unknown = *entries;
  // Marking every entry as unknown forces the stat path for the whole listing.
  for (platform::DirEntry& entry : unknown) entry.type = platform::EntryType::unknown;

  FolderTally listed = tallyEntries(*folder, *entries);
  FolderTally stated = tallyEntries(*folder, unknown);
  struct stat single;
  ASSERT_EQ(::lstat((temp / "single").c_str(), &single), 0);
  // Only "single" adds to `bytes`; "linked" has two names, so it goes to `linked` instead.
  EXPECT_EQ(listed.bytes, static_cast<std::uint64_t>(single.st_blocks) * 512);
  // The link "to-sub" is not taken as a subfolder.
  EXPECT_EQ(listed.subfolders, std::vector<std::string>{"sub"});
  ASSERT_EQ(listed.linked.size(), 2u);
  EXPECT_EQ(listed.linked[0].id, listed.linked[1].id);
  // Both names of the linked file share one id and report 2 names.
  EXPECT_EQ(listed.linked[0].names, 2u);
  EXPECT_EQ(stated.bytes, listed.bytes);
  EXPECT_EQ(stated.subfolders, listed.subfolders);
  EXPECT_EQ(stated.linked, listed.linked);
}

TEST(FolderTally, VanishedEntryIsSkipped) {
  TempFolder temp;
  writeFile(temp / "kept", "x");
  std::optional<platform::Folder> folder = platform::Folder::open(temp.path());
  ASSERT_TRUE(folder);
  // These entries are made up: "gone" and "gone-too" do not exist, one listed with a known type
  // and one with an unknown type, and neither makes the tally fail.
  std::vector<platform::DirEntry> entries = {{"gone", platform::EntryType::regular},
                                             {"gone-too", platform::EntryType::unknown},
                                             {"kept", platform::EntryType::regular}};
  FolderTally tally = tallyEntries(*folder, entries);
  EXPECT_GT(tally.bytes, 0u);
  EXPECT_TRUE(tally.subfolders.empty());
  EXPECT_TRUE(tally.linked.empty());
}
