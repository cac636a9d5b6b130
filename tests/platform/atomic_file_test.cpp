/*
 * Checks writeFileAtomically, which follows a chain of links and replaces the file at its end
 * while keeping that file's permissions. A new file gets the permissions passed in. Targets it
 * cannot replace make it return a reason that names the folder and leave the folder's entries as
 * they were. Several threads writing the same path each leave a whole file and no temporary files.
 */
#include "platform/atomic_file.h"

#include "support/file_checks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

using platform::writeFileAtomically;
namespace fs = std::filesystem;

namespace {

// Masked to the permission bits, so the value compares equal to fs::perms(0644).
fs::perms permissionsOf(const std::string& path) {
  return fs::status(path).permissions() & fs::perms::all;
}

TEST(AtomicFile, ReplacesWhatALinkLeadsToAndKeepsItsPermissions) {
  TempFolder folder;
  writeFile(folder / "real/entry", "old");
  fs::permissions(folder / "real/entry", fs::perms(0644));
  // The link targets are relative, so they resolve from the folder of each link: start leads to
  // middle, and middle leads to real/entry.
  fs::create_symlink("real/entry", folder / "middle");
  fs::create_symlink("middle", folder / "start");

  EXPECT_EQ(writeFileAtomically(folder / "start", "new"), std::nullopt);
  EXPECT_EQ(readText(folder / "real/entry"), "new");
  EXPECT_TRUE(fs::is_symlink(folder / "start"));
  EXPECT_TRUE(fs::is_symlink(folder / "middle"));
  EXPECT_EQ(permissionsOf(folder / "real/entry"), fs::perms(0644));
  // Only "entry" remains in its folder, so no temporary file was left beside it.
  EXPECT_EQ(entries(folder / "real"), std::vector<std::string>{"entry"});

  EXPECT_EQ(writeFileAtomically(folder / "fresh", "x", 0640), std::nullopt);
  EXPECT_EQ(permissionsOf(folder / "fresh"), fs::perms(0640));
}

TEST(AtomicFile, WhatCannotBeReplacedIsLeftAsItWas) {
  struct Case {
    const char* what;
    std::function<void(const TempFolder&)> make;
  };
  // Each case sets up a target that cannot be replaced: a folder that is not empty, two links
  // pointing at each other, and a link into a folder that does not exist.
  const Case cases[] = {
      {"a folder", [](const TempFolder& f) { fs::create_directories(f / "target/inside"); }},
      {"links that loop",
       [](const TempFolder& f) {
         fs::create_symlink("other", f / "target");
         fs::create_symlink("target", f / "other");
       }},
      {"a link into a missing folder", [](const TempFolder& f) { fs::create_symlink("gone/file", f / "target"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder folder;
    c.make(folder);
    const std::vector<std::string> before = entries(folder.path());
    const std::optional<std::string> reason = writeFileAtomically(folder / "target", "text");
    ASSERT_TRUE(reason);
    // The reason must name the folder, so a user can tell which file failed.
    EXPECT_NE(reason->find(folder.path()), std::string::npos) << *reason;
    EXPECT_EQ(entries(folder.path()), before) << "a temporary file stayed behind";
  }
}

TEST(AtomicFile, WritersAtTheSameTimeEachPutAWholeFileInPlace) {
  TempFolder folder;
  const std::string path = folder / "shared";
  constexpr int kWriters = 4;
  constexpr int kEach = 25;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    // w is captured by value so that each thread keeps its own letter; 'a' + w gives a, b, c and
    // d.
    writers.emplace_back([&, w] {
      const std::string content(64 * 1024, static_cast<char>('a' + w));
      for (int i = 0; i < kEach; ++i) EXPECT_EQ(writeFileAtomically(path, content), std::nullopt);
    });
  }
  for (std::thread& writer : writers) writer.join();
  const std::string last = readText(path);
  ASSERT_EQ(last.size(), 64u * 1024);
  // Every byte equals the first one, so the final file comes from a single write and is not a mix
  // of writes.
  EXPECT_EQ(std::count(last.begin(), last.end(), last.front()), static_cast<long>(last.size()));
  // "shared" is the only entry left, so no writer's temporary file stayed behind.
  EXPECT_EQ(entries(folder.path()), std::vector<std::string>{"shared"});
}

}  // namespace
