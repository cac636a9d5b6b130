/*
 * Tests the file helpers: readSmallFile gives a regular file's bytes, following links, when there
 * are no more than the cap; exists and isFolder follow links; readLink gives a link's stored text,
 * or an empty string for a missing link.
 */
#include "platform/files.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

TEST(ReadSmallFile, RegularFilesUpToTheCap) {
  TempFolder tmp;
  // Cap 8: eight bytes are read, nine give nothing, and an embedded zero byte is kept.
  const std::pair<std::string, std::optional<std::string>> rows[] = {
      {"", ""},
      {"abc", "abc"},
      {std::string(8, 'x'), std::string(8, 'x')},  // exactly the cap
      {std::string(9, 'x'), std::nullopt},         // one byte over
      {std::string("a\0b", 3), std::string("a\0b", 3)},
  };
  for (const auto& [content, expected] : rows) {
    writeFile(tmp / "f", content);
    EXPECT_EQ(platform::readSmallFile(tmp / "f", 8), expected) << content.size();
  }
  writeFile(tmp / "big", std::string(100000, 'y'));
  // 100000 bytes under a 200000 cap come back whole.
  EXPECT_EQ(platform::readSmallFile(tmp / "big", 200000)->size(), 100000u);  // more than one read
}

TEST(ReadSmallFile, AnythingButARegularFileIsAbsent) {
  TempFolder tmp;
  writeFile(tmp / "target", "linked");
  std::filesystem::create_symlink(tmp / "target", tmp / "link");
  std::filesystem::create_symlink(tmp / "nowhere", tmp / "dangling");
  std::filesystem::create_directory(tmp / "folder");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);

  // A link to a regular file is followed; a dangling link, a folder, a fifo and a missing name all
  // give nothing.
  EXPECT_EQ(platform::readSmallFile(tmp / "link", 64), "linked");
  for (const char* name : {"missing", "dangling", "folder", "fifo"})
    EXPECT_EQ(platform::readSmallFile(tmp / name, 64), std::nullopt) << name;
  // A device is no regular file, so it is never read.
  EXPECT_EQ(platform::readSmallFile("/dev/zero", 64), std::nullopt);
}

TEST(FileKinds, ExistsAndIsFolderFollowLinks) {
  TempFolder tmp;
  writeFile(tmp / "file", "x");
  std::filesystem::create_directory(tmp / "folder");
  std::filesystem::create_symlink(tmp / "folder", tmp / "folder-link");
  std::filesystem::create_symlink(tmp / "nowhere", tmp / "dangling");
  ASSERT_EQ(::mkfifo((tmp / "fifo").c_str(), 0600), 0);
  // A fifo exists but is no folder; a link to a folder counts as a folder; a dangling link does
  // not exist.
  const std::tuple<const char*, bool, bool> rows[] = {
      {"file", true, false},   {"folder", true, true}, {"folder-link", true, true},
      {"dangling", false, false}, {"fifo", true, false}, {"missing", false, false},
  };
  for (const auto& [name, exists, folder] : rows) {
    EXPECT_EQ(platform::exists(tmp / name), exists) << name;
    EXPECT_EQ(platform::isFolder(tmp / name), folder) << name;
  }
}

// A scan keeps a link's text for each listed process: it takes the room it needs, not a page.
TEST(ReadLink, TheTargetAsStoredInItsOwnRoom) {
  TempFolder tmp;
  const std::string longTarget = std::string(4000, 'x');
  ::symlink("short/target", (tmp / "short").c_str());
  ::symlink(longTarget.c_str(), (tmp / "long").c_str());
  EXPECT_EQ(platform::readLink(tmp / "short"), "short/target");
  EXPECT_LT(platform::readLink(tmp / "short").capacity(), 64u);
  EXPECT_EQ(platform::readLink(tmp / "long"), longTarget);
  // A missing link gives an empty string.
  EXPECT_EQ(platform::readLink(tmp / "missing"), "");
}
