#include "platform/set_aside.h"

#include "support/file_checks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace {

namespace fs = std::filesystem;

// The names in folder that setAside gives.
std::vector<std::string> privateNames(const std::string& folder) {
  std::vector<std::string> names;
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

  const platform::Aside aside = platform::setAside(*holder, "item", *item);
  ASSERT_EQ(privateNames(tmp / "holder"), std::vector<std::string>{aside.name});
  EXPECT_FALSE(aside.replaced);
  EXPECT_EQ(aside.failure, std::nullopt);
  EXPECT_FALSE(present(tmp / "holder/item"));
  EXPECT_EQ(readText(tmp / "holder/" + aside.name + "/file"), "x\n");

  // Whatever took the name meanwhile is never replaced.
  writeFile(tmp / "holder/item", "new\n");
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
  fs::rename(tmp / "holder/item", tmp / "moved");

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
    fs::remove(at);
  }
  EXPECT_EQ(readText(tmp / "moved/file"), "x\n");
  EXPECT_EQ(readText(tmp / "elsewhere/keep"), "keep\n");
}
