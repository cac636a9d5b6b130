/*
 * Tests setAside, which renames a held child folder to a hidden name beginning ".tavlin-removing-"
 * in its holder, but only while the child's name still leads to that very folder. The Aside result
 * gives the new name, or, when nothing moved, whether something else had replaced the name,
 * whether another removal's lock held it, and any failure. It also tests putBack, which returns a
 * set-aside folder only to a free name, and readPrivateName, which parses a private name and the
 * old name it may carry. Finally it tests restoreLeftBehind, which puts such left-behind folders
 * back when safe.
 */
#include "platform/set_aside.h"

#include "support/file_checks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <sys/file.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The names in folder that setAside gives.
std::vector<std::string> privateNames(const std::string& folder) {
  std::vector<std::string> names;
  // Only direct entries of the folder are listed.
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.path().filename().native().starts_with(".tavlin-removing-")) names.push_back(entry.path().filename());
  return names;
}

}  // namespace

TEST(SetAside, MovesTheCheckedFolderToAPrivateNameAndBack) {
  TempFolder tmp;
  writeFile(tmp / "holder/item/file", "x\n");
  auto holder = platform::Folder::open(tmp / "holder");
  auto item = holder->child("item");
  ASSERT_TRUE(item);

  // On success exactly one private name appears, with replaced false and no failure.
  const platform::Aside aside = platform::setAside(*holder, "item", *item);
  ASSERT_EQ(privateNames(tmp / "holder"), std::vector<std::string>{aside.name});
  EXPECT_FALSE(aside.replaced);
  EXPECT_EQ(aside.failure, std::nullopt);
  EXPECT_FALSE(present(tmp / "holder/item"));
  EXPECT_EQ(readText(tmp / "holder/" + aside.name + "/file"), "x\n");

  // Whatever took the name meanwhile is never replaced.
  writeFile(tmp / "holder/item", "new\n");
  // putBack never overwrites what took the name. It returns false until the name is free again.
  EXPECT_FALSE(platform::putBack(*holder, aside.name, "item", *item));
  EXPECT_EQ(readText(tmp / "holder/item"), "new\n");
  fs::remove(tmp / "holder/item");
  EXPECT_TRUE(platform::putBack(*holder, aside.name, "item", *item));
  EXPECT_EQ(readText(tmp / "holder/item/file"), "x\n");
  EXPECT_TRUE(privateNames(tmp / "holder").empty());
}

TEST(SetAside, AnythingButTheCheckedFolderStaysWhereItIs) {
  TempFolder tmp;
  writeFile(tmp / "holder/item/file", "x\n");
  writeFile(tmp / "elsewhere/keep", "keep\n");
  auto holder = platform::Folder::open(tmp / "holder");
  auto item = holder->child("item");
  ASSERT_TRUE(item);
  // From here on the name no longer leads to the held folder.
  fs::rename(tmp / "holder/item", tmp / "moved");

  // In every row nothing is moved, the name is empty and no private names appear. replaced is true
  // whenever anything else sits at the name, and a failure is reported only when the name is
  // empty.
  const struct {
    const char* what;
    std::function<void(const std::string& at)> put;
    bool replaced;
  } rows[] = {
      {"a link to it", [&](const std::string& at) { fs::create_directory_symlink(tmp / "moved", at); }, true},
      {"a link elsewhere", [&](const std::string& at) { fs::create_directory_symlink(tmp / "elsewhere", at); }, true},
      {"another folder", [](const std::string& at) { fs::create_directory(at); }, true},
      {"a file", [](const std::string& at) { writeFile(at, "file\n"); }, true},
      {"nothing", [](const std::string&) {}, false},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.what);
    const std::string at = tmp / "holder/item";
    row.put(at);
    const fs::file_status before = fs::symlink_status(at);
    const platform::Aside aside = platform::setAside(*holder, "item", *item);
    EXPECT_TRUE(aside.name.empty());
    EXPECT_EQ(aside.replaced, row.replaced);
    EXPECT_EQ(aside.failure.has_value(), !row.replaced);
    EXPECT_EQ(fs::symlink_status(at).type(), before.type());
    EXPECT_TRUE(privateNames(tmp / "holder").empty());
    // The entry is cleared so the next row starts from an empty name.
    fs::remove(at);
  }
  EXPECT_EQ(readText(tmp / "moved/file"), "x\n");
  EXPECT_EQ(readText(tmp / "elsewhere/keep"), "keep\n");
}

TEST(SetAside, ThePrivateNameCarriesTheOldOneWhenItFits) {
  // The name has the private form but carries no usable old name.
  const platform::PrivateName none{true, std::nullopt};
  // The form is the prefix, sixteen lowercase hex digits, a dash and the old name.
  EXPECT_EQ(platform::readPrivateName(".tavlin-removing-0123456789abcdef-fix"), (platform::PrivateName{true, "fix"}));
  EXPECT_EQ(platform::readPrivateName(".tavlin-removing-0123456789abcdef"), none);
  // ".." is not accepted as a carried name.
  EXPECT_EQ(platform::readPrivateName(".tavlin-removing-0123456789abcdef-.."), none);
  // These are not private names at all: a plain name, the prefix alone, a non-hex digit, uppercase
  // hex, and digits followed by something other than a dash.
  for (const char* other : {"fix", ".tavlin-removing-", ".tavlin-removing-0123456789abcdeg-fix",
                            ".tavlin-removing-0123456789ABCDEF-fix", ".tavlin-removing-0123456789abcdefx"})
    EXPECT_EQ(platform::readPrivateName(other), platform::PrivateName{}) << other;

  TempFolder tmp;
  // The prefix, sixteen digits and dash take 34 characters, so 221 more make 255, the usual file
  // name limit. With 222, the old name is not carried.
  const std::string longest(221, 'n');
  const std::string tooLong(222, 'n');
  for (const std::string& name : {longest, tooLong}) {
    std::filesystem::create_directories(tmp / "holder/" + name);
    auto holder = platform::Folder::open(tmp / "holder");
    auto item = holder->child(name);
    const platform::Aside aside = platform::setAside(*holder, name, *item);
    EXPECT_EQ(platform::readPrivateName(aside.name).original, name == longest ? std::optional(name) : std::nullopt);
  }
}

// A folder locked by a removal that works on it is not set aside by another.
TEST(SetAside, AFolderAnotherRemovalHoldsStays) {
  TempFolder tmp;
  writeFile(tmp / "holder/item/file", "x\n");
  auto holder = platform::Folder::open(tmp / "holder");
  auto first = holder->child("item");
  auto second = holder->child("item");
  // flock locks belong to an open file description, so the second open of the same folder sees the
  // first one's lock.
  ASSERT_EQ(::flock(first->descriptor(), LOCK_EX | LOCK_NB), 0);
  const platform::Aside aside = platform::setAside(*holder, "item", *second);
  // A locked folder is reported as locked and is neither renamed nor removed.
  EXPECT_TRUE(aside.locked);
  EXPECT_TRUE(aside.name.empty());
  EXPECT_TRUE(present(tmp / "holder/item/file"));
}

// What a look does with each entry of an agent folder: a folder a removal left behind goes back
// under the name it carries, never over another entry and never while a removal holds it.
TEST(SetAside, ALeftBehindFolderGoesBackUnderItsName) {
  TempFolder tmp;
  const std::string holder = tmp / "holder";
  // The left-behind folder carries the old name "fix".
  const std::string carried = ".tavlin-removing-00000000000000aa-fix";
  writeFile(holder + "/" + carried + "/file", "x\n");
  writeFile(holder + "/.tavlin-removing-00000000000000bb-taken/file", "x\n");
  writeFile(holder + "/taken/mine", "mine\n");
  writeFile(holder + "/.tavlin-removing-00000000000000cc/file", "x\n");
  writeFile(holder + "/.tavlin-removing-00000000000000dd-held/file", "x\n");
  // A link with a private name must not be followed or restored.
  std::filesystem::create_directory_symlink(tmp / "elsewhere", holder + "/.tavlin-removing-00000000000000ee-link");
  auto folder = platform::Folder::open(holder);
  auto held = folder->child(".tavlin-removing-00000000000000dd-held");
  // This lock marks the folder as being worked on by another removal.
  ASSERT_EQ(::flock(held->descriptor(), LOCK_EX | LOCK_NB), 0);

  // bb stays because "taken" exists and cc stays because it carries no name. dd is left alone
  // because it is locked, ee because it is a link, and "taken" is not private.
  const struct {
    std::string name;
    platform::LeftBehind outcome;
  } rows[] = {
      {carried, platform::LeftBehind::restored},
      {".tavlin-removing-00000000000000bb-taken", platform::LeftBehind::stays},
      {".tavlin-removing-00000000000000cc", platform::LeftBehind::stays},
      {".tavlin-removing-00000000000000dd-held", platform::LeftBehind::leftAlone},
      {".tavlin-removing-00000000000000ee-link", platform::LeftBehind::leftAlone},
      {"taken", platform::LeftBehind::notPrivate},
  };
  for (const auto& row : rows) {
    const platform::Restored restored = platform::restoreLeftBehind(*folder, row.name);
    EXPECT_EQ(restored.outcome, row.outcome) << row.name;
    // Only a restored entry reports the name it went back to.
    EXPECT_EQ(restored.name, row.outcome == platform::LeftBehind::restored ? "fix" : "") << row.name;
  }
  EXPECT_EQ(readText(holder + "/fix/file"), "x\n");
  EXPECT_EQ(readText(holder + "/taken/mine"), "mine\n");
  EXPECT_TRUE(present(holder + "/.tavlin-removing-00000000000000bb-taken/file"));
  EXPECT_TRUE(present(holder + "/.tavlin-removing-00000000000000dd-held/file"));
  // The locked folder was not moved to its carried name.
  EXPECT_FALSE(present(holder + "/held"));
}
