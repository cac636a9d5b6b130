/*
 * Checks how `Disk::cachesFound` turns the cache folders that exist under a home into `DiskItem`s,
 * and checks the fixed table behind it, `Disk::caches`. The fixture gives each test a fresh
 * `TempFolder` as home. `make` creates the named folders in it, and `found` runs the lookup
 * against that home only. The tests pin down the item's fields, the order the table imposes, and
 * the cases that yield nothing: symbolic links, folders the table does not list, and homes that
 * are empty or "/".
 */
#include "disk/caches.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

// A home folder of the test's own with the given folders made in it.
class Caches : public ::testing::Test {
 protected:
  void make(std::initializer_list<std::string> relative) {
    // `create_directories` also makes every missing parent and raises no error for a folder that
    // already exists, so one call builds a whole nested path.
    for (const std::string& path : relative) fs::create_directories(home / path);
  }
  std::vector<DiskItem> found() { return Disk::cachesFound(home.path()); }

  TempFolder home;
};

TEST_F(Caches, OneFolderMakesAnItemWithTheTablesNote) {
  make({"Library/Caches/pnpm"});
  const auto items = found();
  ASSERT_EQ(items.size(), 1u);
  // The id is "cache:" followed by the table name, and the title is that name unchanged.
  EXPECT_EQ(items[0].id, "cache:pnpm store");
  EXPECT_EQ(items[0].kind, DiskItem::Kind::cache);
  EXPECT_EQ(items[0].title, "pnpm store");
  // `detail` shows the path relative to home with a "~" in front, while `paths` holds the absolute
  // path.
  EXPECT_EQ(items[0].detail, "~/Library/Caches/pnpm");
  EXPECT_EQ(items[0].paths, std::vector<std::string>{home / "Library/Caches/pnpm"});
  EXPECT_EQ(items[0].state, DiskItem::State::removable());
  EXPECT_EQ(items[0].note, "Projects keep working. pnpm downloads packages again on the next install.");
  EXPECT_EQ(items[0].repository, std::nullopt);
  // The lookup measures nothing, so `bytes` stays unset.
  EXPECT_EQ(items[0].bytes, std::nullopt);
}

TEST_F(Caches, FoundFoldersKeepTableOrderWithLinuxFoldersLast) {
  // The three folders belong to one tool, so they merge into a single item. They are created in
  // another order than the one expected below, which shows that the table's order decides.
  make({".cache/pnpm", ".local/share/pnpm/store", "Library/pnpm/store"});
  const auto items = found();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].paths, (std::vector<std::string>{home / "Library/pnpm/store", home / ".local/share/pnpm/store",
                                                      home / ".cache/pnpm"}));
  EXPECT_EQ(items[0].detail, "~/Library/pnpm/store, ~/.local/share/pnpm/store, ~/.cache/pnpm");
}

TEST_F(Caches, ItemsComeInTableOrderNamedUnchanged) {
  // The creation order differs from the expected id order, so the result must follow the table and
  // not the filesystem.
  make({".cache/go-build", "Library/Developer/Xcode/DerivedData", ".gradle/caches", ".cache/pip"});
  std::vector<std::string> ids;
  for (const DiskItem& item : found()) ids.push_back(item.id);
  EXPECT_EQ(ids, (std::vector<std::string>{"cache:Gradle caches", "cache:Xcode DerivedData", "cache:pip cache",
                                           "cache:Go build cache"}));
}

TEST_F(Caches, MissingFoldersAndLinksGiveNothing) {
  EXPECT_TRUE(found().empty());
  // Neither folder appears in the table, so neither gives an item.
  make({".npm", ".cache/unrelated"});
  // The link dangles, because "gone" does not exist yet.
  fs::create_directory_symlink(home / "gone", home / ".cache/uv");
  EXPECT_TRUE(found().empty());
  make({"gone"});  // a link is no cache folder, even once its target exists
  EXPECT_TRUE(found().empty());
  // Only the real `.cache/pip` folder shows up; the link named `Library/Caches/pip` is left out of
  // `paths`.
  make({".cache/pip", "Library/Caches"});
  fs::create_directory_symlink(home / "gone", home / "Library/Caches/pip");
  ASSERT_EQ(found().size(), 1u);
  EXPECT_EQ(found()[0].paths, std::vector<std::string>{home / ".cache/pip"});
}

TEST_F(Caches, NoUsableHomeGivesNothing) {
  // With an empty home or "/", no table path is looked up at all.
  EXPECT_TRUE(Disk::cachesFound("").empty());
  EXPECT_TRUE(Disk::cachesFound("/").empty());
}

TEST(CacheTable, ThirteenToolsWithRelativeFolders) {
  const auto& table = Disk::caches();
  ASSERT_EQ(table.size(), 13u);
  EXPECT_EQ(table.front().name, "Gradle caches");
  EXPECT_EQ(table.back().name, "Electron downloads");
  for (const Disk::Cache& cache : table)
    for (const std::string& path : cache.paths) EXPECT_FALSE(path.empty() || path.front() == '/') << path;
}

}  // namespace
