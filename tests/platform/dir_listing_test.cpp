/*
 * Tests Folder, which opens a directory only when no step of its path is a link and lists it
 * without following anything. open, child and openBelow give an empty optional for a link, a file
 * or a missing name; entries() returns every name with its type, never "." or "..", starting over
 * on each call; info() describes an entry itself, with its type, allocated size, link count and
 * id.
 */
#include "platform/dir_listing.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace fs = std::filesystem;
using platform::EntryType;
using platform::Folder;

TEST(DirListing, ListsEveryEntryWithItsTypeButNeverTheDotEntries) {
  TempFolder temp;
  writeFile(temp / ".hidden", "x");
  // Starts with two dots but is a real name, so only the names "." and ".." exactly may be
  // dropped.
  writeFile(temp / "..dots", "x");
  writeFile(temp / "sub/file", "x");
  fs::create_symlink(temp / "sub", temp / "link");
  // Enough names to need more than one read of the listing.
  for (int i = 0; i < 2000; ++i) writeFile(temp / ("many/name-with-some-length-" + std::to_string(i)), "");

  std::optional<Folder> folder = Folder::open(temp.path());
  ASSERT_TRUE(folder);
  auto entries = folder->entries();
  ASSERT_TRUE(entries);
  std::set<std::pair<std::string, EntryType>> seen;
  for (const auto& entry : *entries) seen.insert({entry.name, entry.type});
  // ext4, tmpfs and btrfs all report types; a file system that does not may say unknown.
  auto has = [&](const std::string& name, EntryType type) {
    return seen.count({name, type}) || seen.count({name, EntryType::unknown});
  };
  // The five are .hidden, ..dots, sub, link and many; sub/file is not listed, so listing does not
  // go down into folders.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_TRUE(has(".hidden", EntryType::regular));
  EXPECT_TRUE(has("..dots", EntryType::regular));
  EXPECT_TRUE(has("sub", EntryType::directory));
  EXPECT_TRUE(has("link", EntryType::symlink));
  EXPECT_TRUE(has("many", EntryType::directory));
  // Listing again starts from the beginning.
  EXPECT_EQ(folder->entries()->size(), 5u);

  std::optional<Folder> many = folder->child("many");
  ASSERT_TRUE(many);
  auto names = many->entries();
  ASSERT_TRUE(names);
  EXPECT_EQ(names->size(), 2000u);
  EXPECT_TRUE(std::none_of(names->begin(), names->end(), [](const auto& e) { return e.name == "." || e.name == ".."; }));
}

TEST(DirListing, NeverOpensThroughALinkOrAFile) {
  TempFolder temp;
  writeFile(temp / "sub/file", "x");
  fs::create_directory_symlink(temp / "sub", temp / "link");
  EXPECT_FALSE(Folder::open(temp / "link"));
  EXPECT_FALSE(Folder::open(temp / "sub/file"));
  EXPECT_FALSE(Folder::open(temp / "missing"));
  std::optional<Folder> folder = Folder::open(temp.path());
  ASSERT_TRUE(folder);
  EXPECT_FALSE(folder->child("link"));
  EXPECT_TRUE(folder->child("sub"));
}

TEST(DirListing, BelowATrustedRootNoStepIsALink) {
  TempFolder temp;
  writeFile(temp / "root/a/b/file", "x");
  fs::create_directory_symlink(temp / "root", temp / "root-link");
  fs::create_directory_symlink(temp / "root/a", temp / "root/a-link");
  fs::create_directory_symlink(temp / "root/a/b", temp / "root/a/b-link");
  // A link is allowed as the root itself; only the steps below it are checked.
  EXPECT_TRUE(Folder::openBelow(temp / "root-link", {"a", "b"}));
  EXPECT_TRUE(Folder::openBelow(temp / "root", {}));
  // Refused in turn: a linked step at either depth, a file as the last step, "..", a step
  // containing a slash, and a missing name.
  for (const std::vector<std::string>& below : std::vector<std::vector<std::string>>{
           {"a-link", "b"}, {"a", "b-link"}, {"a", "b", "file"}, {"a", ".."}, {"a/b"}, {"missing"}})
    EXPECT_FALSE(Folder::openBelow(temp / "root", below)) << ::testing::PrintToString(below);
}

TEST(DirListing, InfoDoesNotFollowLinks) {
  TempFolder temp;
  writeFile(temp / "file", std::string(10000, 'x'));
  fs::create_hard_link(temp / "file", temp / "again");
  fs::create_symlink(temp / "file", temp / "link");
  std::optional<Folder> folder = Folder::open(temp.path());
  ASSERT_TRUE(folder);
  auto file = folder->info("file"), again = folder->info("again"), link = folder->info("link");
  ASSERT_TRUE(file && again && link);
  EXPECT_EQ(file->type, EntryType::regular);
  // 10000 bytes take more than two 4096-byte blocks, so the space allocated is at least 8192.
  EXPECT_GE(file->allocated, 8192u);
  // Two links: "file" and its hard link "again", which share an id.
  EXPECT_EQ(file->links, 2u);
  EXPECT_EQ(file->id, again->id);
  EXPECT_EQ(link->type, EntryType::symlink);
  // The link's own id, not its target's, since info does not follow it.
  EXPECT_NE(link->id, file->id);
  EXPECT_FALSE(folder->info("missing"));
}
