/*
 * Tests moving items to a freedesktop-style trash. This covers the percent-encoded path recorded
 * in .trashinfo, picking mount points out of a mountinfo table, and moveToTrash itself. The Trash
 * fixture builds a home trash inside a temporary folder and a topDirectory that finds no volume,
 * so items go home. VolumeTrash instead returns a tmpfs folder as the volume top, so items go to
 * that volume's .Trash/uid or .Trash-uid. The tests check by inode that items are renamed, check
 * the info files and permissions, and check that each failed move leaves the item where it was.
 */
#include "platform/trash.h"

#include "platform/mount_points.h"
#include "platform/user.h"
#include "support/file_checks.h"
#include "support/shm_folder.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The .trashinfo's lines, with the deletion date checked to be local time of the last minute and
// left out.
std::string infoWithoutDate(const std::string& path) {
  std::string text = readText(path);
  const std::string key = "\nDeletionDate=";
  std::size_t at = text.find(key);
  if (at == std::string::npos) return text;
  // The date is a fixed 19 characters in the form YYYY-MM-DDTHH:MM:SS.
  std::string date = text.substr(at + key.size(), 19);
  std::tm local{};
  const char* end = ::strptime(date.c_str(), "%Y-%m-%dT%H:%M:%S", &local);
  // strptime leaves tm_isdst at 0, so under summer time mktime would be off by an hour. A value of
  // -1 lets mktime decide.
  local.tm_isdst = -1;
  EXPECT_TRUE(end && *end == '\0') << date;
  EXPECT_LE(std::abs(std::difftime(std::time(nullptr), std::mktime(&local))), 60.0) << date;
  // Cuts the key, with its leading newline, and the 19-character date. This keeps the newline that
  // ended the date line, so "...Path=p\nDeletionDate=D\n" becomes "...Path=p\n".
  return text.substr(0, at) + text.substr(at + key.size() + 19);
}

// A home trash and a folder to trash, all in a temporary folder.
class Trash : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(tmp / "work/my folder/file", "kept\n");
    places.homeTrash = tmp / "data/Trash";
    places.uid = platform::userId();
    // With no volume top for any path, every item goes to the home trash.
    places.topDirectory = [](const std::string&) { return std::optional<std::string>(); };
  }

  TempFolder tmp;
  platform::TrashPlaces places;
};

}  // namespace

TEST(TrashInfoPath, PercentEncodesAllButUnreservedBytes) {
  // Letters, digits, "-_.~" and the slashes pass unchanged.
  EXPECT_EQ(platform::trashInfoPath("/home/u/a-b_c.d~e/F9"), "/home/u/a-b_c.d~e/F9");
  // Each byte is encoded on its own: the UTF-8 ü, C3 BC, becomes %C3%BC, and "%" itself becomes
  // %25.
  EXPECT_EQ(platform::trashInfoPath("/my folder/\xC3\xBC%#?&\n"), "/my%20folder/%C3%BC%25%23%3F%26%0A");
}

TEST(MountPoints, LongestMountPointAboveTheFolder) {
  const std::string table =
      "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
      "25 23 0:23 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
      "30 25 0:27 / /dev/shm rw,relatime - tmpfs tmpfs rw\n"
      "40 27 0:40 / /media/my\\040disk rw - vfat /dev/sdb1 rw\n"
      "bad line\n";
  // The mount point is the fifth field. /dev/shm appears twice, stacked, and still yields
  // /dev/shm; the bad line is ignored.
  EXPECT_EQ(platform::mountPointIn(table, "/dev/shm/x/y"), "/dev/shm");
  EXPECT_EQ(platform::mountPointIn(table, "/dev/shm"), "/dev/shm");
  // A match must end at a slash or at the end of the path, so "/dev/shmx" falls back to "/".
  EXPECT_EQ(platform::mountPointIn(table, "/dev/shmx"), "/");
  // "\040" in the table is the octal escape for a space and is decoded before matching.
  EXPECT_EQ(platform::mountPointIn(table, "/media/my disk/photos"), "/media/my disk");
  EXPECT_EQ(platform::mountPointIn("", "/home"), "/");
}

TEST(MountPoints, EveryMountPointAtOrBelowTheFolder) {
  const std::string table =
      "27 1 254:0 / / rw,relatime - ext4 /dev/vda rw\n"
      "41 27 254:0 /home/u/keep /home/u/w/cache rw - ext4 /dev/vda rw\n"
      "42 27 0:41 / /home/u/w2/x rw - tmpfs tmpfs rw\n"
      "43 27 0:42 / /home/u/w\\040x rw - tmpfs tmpfs rw\n"
      "44 27 0:43 / /home/u/w rw - tmpfs tmpfs rw\n";
  // The mount points are listed in table order. /home/u/w2/x and "/home/u/w x" are left out
  // because the prefix must end at a slash, and the root field /home/u/keep plays no part.
  EXPECT_EQ(platform::mountPointsWithin(table, "/home/u/w"),
            (std::vector<std::string>{"/home/u/w/cache", "/home/u/w"}));
  EXPECT_EQ(platform::mountPointsWithin(table, "/home/u/w x"), std::vector<std::string>{"/home/u/w x"});
  EXPECT_TRUE(platform::mountPointsWithin(table, "/home/u/w3").empty());
}

TEST_F(Trash, HomeTrashGetsInfoFirstThenTheFolder) {
  const ino_t inode = inodeOf(tmp / "work/my folder");
  ASSERT_EQ(platform::moveToTrash(tmp / "work/my folder", places), std::nullopt);
  EXPECT_FALSE(present(tmp / "work/my folder"));
  EXPECT_EQ(inodeOf(tmp / "data/Trash/files/my folder"), inode);  // renamed, not copied
  EXPECT_EQ(readText(tmp / "data/Trash/files/my folder/file"), "kept\n");
  EXPECT_EQ(infoWithoutDate(tmp / "data/Trash/info/my folder.trashinfo"),
            "[Trash Info]\nPath=" + platform::trashInfoPath(tmp / "work/my folder") + "\n");
  // The trash folder is made with mode 0700.
  EXPECT_EQ(fs::status(tmp / "data/Trash").permissions(), fs::perms::owner_all);
}

TEST_F(Trash, TakenNamesAreSkipped) {
  writeFile(tmp / "data/Trash/files/x.2", "left without info\n");
  // The first move takes "x". The numbered names begin at x.2, which files/ already holds without
  // any .trashinfo; it still counts as taken, so the second move lands at x.3 and the third at
  // x.4.
  for (int i = 0; i < 3; ++i) {
    writeFile(tmp / "work/x/file", std::to_string(i));
    ASSERT_EQ(platform::moveToTrash(tmp / "work/x", places), std::nullopt);
  }
  EXPECT_EQ(readText(tmp / "data/Trash/files/x/file"), "0");
  EXPECT_EQ(readText(tmp / "data/Trash/files/x.3/file"), "1");
  EXPECT_EQ(readText(tmp / "data/Trash/files/x.4/file"), "2");
  EXPECT_EQ(readText(tmp / "data/Trash/files/x.2"), "left without info\n");
  EXPECT_FALSE(present(tmp / "data/Trash/info/x.2.trashinfo"));
  EXPECT_TRUE(present(tmp / "data/Trash/info/x.4.trashinfo"));
}

TEST_F(Trash, ALinkMovesAlone) {
  fs::create_directory_symlink(tmp / "work/my folder", tmp / "work/link");
  // The link itself is moved, and the folder it pointed to keeps its file.
  ASSERT_EQ(platform::moveToTrash(tmp / "work/link", places), std::nullopt);
  EXPECT_TRUE(fs::is_symlink(tmp / "data/Trash/files/link"));
  EXPECT_EQ(readText(tmp / "work/my folder/file"), "kept\n");
}

// The folder that holds the entry was opened before its path was swapped for a link: what moves
// is the entry of the opened folder, never what the path leads to now.
TEST_F(Trash, AnOpenedFolderStaysWhereItsEntryIsTakenFrom) {
  writeFile(tmp / "elsewhere/my folder/file", "elsewhere\n");
  std::optional<platform::Folder> work = platform::Folder::openBelow(tmp / "work", {});
  ASSERT_TRUE(work);
  fs::rename(tmp / "work", tmp / "moved");
  fs::create_directory_symlink(tmp / "elsewhere", tmp / "work");

  // The entry is taken from the opened folder, which now sits at tmp/moved. The path is only what
  // the info file and any message name.
  ASSERT_EQ(platform::moveToTrash(*work, "my folder", tmp / "work/my folder", places), std::nullopt);
  EXPECT_EQ(readText(tmp / "data/Trash/files/my folder/file"), "kept\n");
  EXPECT_FALSE(present(tmp / "moved/my folder"));
  EXPECT_EQ(readText(tmp / "elsewhere/my folder/file"), "elsewhere\n");
  // An entry the opened folder does not hold gives a failure.
  EXPECT_TRUE(platform::moveToTrash(*work, "other", tmp / "work/my folder", places));
}

// Only the very folder expected may leave: another put at its name is left there, and another
// put there between the check and the rename comes back out of the Trash.
TEST_F(Trash, AnExpectedFolderLeavesAloneOrNothingDoes) {
  std::optional<platform::Folder> work = platform::Folder::openBelow(tmp / "work", {});
  // `item` is a handle on the exact folder that is expected to leave.
  std::optional<platform::Folder> item = work->child("my folder");
  ASSERT_TRUE(item);
  auto swap = [&] {
    fs::rename(tmp / "work/my folder", tmp / "moved");
    writeFile(tmp / "work/my folder/other", "other\n");
  };
  // A different folder now stands at the name, so the check fails before anything moves and the
  // newcomer stays.
  swap();
  EXPECT_EQ(platform::moveToTrash(*work, "my folder", tmp / "work/my folder", places, *item),
            "Could not move " + (tmp / "work/my folder") +
                " to the Trash: it was moved away before it went to the Trash");
  EXPECT_EQ(readText(tmp / "work/my folder/other"), "other\n");

  fs::remove_all(tmp / "work/my folder");
  fs::rename(tmp / "moved", tmp / "work/my folder");
  // The renaming hook runs the swap between the check and the rename. The newcomer therefore
  // reaches the Trash and must be moved back, leaving files/ and info/ empty.
  places.renaming = swap;
  EXPECT_EQ(platform::moveToTrash(*work, "my folder", tmp / "work/my folder", places, *item),
            "Could not move " + (tmp / "work/my folder") +
                " to the Trash: something else took its place; it was put back");
  EXPECT_EQ(readText(tmp / "work/my folder/other"), "other\n");
  EXPECT_TRUE(fs::is_empty(tmp / "data/Trash/files"));
  EXPECT_TRUE(fs::is_empty(tmp / "data/Trash/info"));

  // Puts the original folder back, and clears the hook so the last call runs with nothing in
  // between.
  fs::remove_all(tmp / "work/my folder");
  fs::rename(tmp / "moved", tmp / "work/my folder");
  places.renaming = {};
  EXPECT_EQ(platform::moveToTrash(*work, "my folder", tmp / "work/my folder", places, *item), std::nullopt);
  EXPECT_EQ(readText(tmp / "data/Trash/files/my folder/file"), "kept\n");
}

TEST_F(Trash, AFailedRenameLeavesNoInfoAndTheFolderInPlace) {
  // A rename into the folder's own subtree fails. The trash folders have already been made inside
  // it, so the empty info/ shows the info file was not left behind.
  places.homeTrash = tmp / "work/my folder/Trash";  // a folder cannot move into itself
  auto failure = platform::moveToTrash(tmp / "work/my folder", places);
  ASSERT_TRUE(failure);
  EXPECT_EQ(failure->rfind("Could not move " + (tmp / "work/my folder") + " to the Trash: ", 0), 0u) << *failure;
  EXPECT_EQ(readText(tmp / "work/my folder/file"), "kept\n");
  EXPECT_TRUE(fs::is_empty(tmp / "work/my folder/Trash/info"));

  // A missing path, a path with "..", and a relative path each give a failure.
  EXPECT_TRUE(platform::moveToTrash(tmp / "work/missing", places));
  EXPECT_TRUE(platform::moveToTrash(tmp / "work/my folder/../my folder", places));
  EXPECT_TRUE(platform::moveToTrash("relative", places));
  EXPECT_TRUE(present(tmp / "work/my folder/file"));
}

// Another file system: a tmpfs folder made for the test stands for the volume's top folder.
class VolumeTrash : public Trash {
 protected:
  void SetUp() override {
    Trash::SetUp();
    // The test skips where /dev/shm offers no tmpfs to stand for a volume.
    if (!volume.made()) GTEST_SKIP() << "no tmpfs at /dev/shm";
    writeFile(volume / "work/dirty/file", "kept\n");
    // Every path reports the tmpfs folder as its volume top.
    places.topDirectory = [this](const std::string&) { return std::optional<std::string>(volume.path()); };
  }
  // This is the per-user trash at the volume top, .Trash-<uid>.
  std::string own() const { return volume / (".Trash-" + std::to_string(platform::userId())); }

  ShmFolder volume;
};

TEST_F(VolumeTrash, LandsInTheVolumesOwnTrash) {
  const ino_t inode = inodeOf(volume / "work/dirty");
  ASSERT_EQ(platform::moveToTrash(volume / "work/dirty", places), std::nullopt);
  EXPECT_FALSE(present(volume / "work/dirty"));
  EXPECT_EQ(inodeOf(own() + "/files/dirty"), inode);
  // In a volume trash, Path is relative to the volume top.
  EXPECT_EQ(infoWithoutDate(own() + "/info/dirty.trashinfo"), "[Trash Info]\nPath=work/dirty\n");
  EXPECT_EQ(fs::symlink_status(own()).permissions(), fs::perms::owner_all);
  // The home trash is not even created.
  EXPECT_FALSE(present(tmp / "data/Trash"));
}

TEST_F(VolumeTrash, StickySharedTrashComesFirst) {
  fs::create_directory(volume / ".Trash");
  // A shared .Trash open to all with the sticky bit is used through its <uid> subfolder, ahead of
  // .Trash-<uid>.
  fs::permissions(volume / ".Trash", fs::perms::all | fs::perms::sticky_bit);
  ASSERT_EQ(platform::moveToTrash(volume / "work/dirty", places), std::nullopt);
  const std::string shared = volume / (".Trash/" + std::to_string(platform::userId()));
  EXPECT_EQ(readText(shared + "/files/dirty/file"), "kept\n");
  EXPECT_FALSE(present(own()));
}

TEST_F(VolumeTrash, SharedTrashThatIsNotStickyOrIsALinkIsPassedBy) {
  fs::create_directory(volume / "sticky");
  fs::permissions(volume / "sticky", fs::perms::all | fs::perms::sticky_bit);
  // A .Trash that is a link is passed by even though its target is sticky, and the move falls back
  // to .Trash-<uid>.
  fs::create_directory_symlink(volume / "sticky", volume / ".Trash");
  ASSERT_EQ(platform::moveToTrash(volume / "work/dirty", places), std::nullopt);
  EXPECT_EQ(readText(own() + "/files/dirty/file"), "kept\n");
  EXPECT_TRUE(fs::is_empty(volume / "sticky"));

  fs::remove(volume / ".Trash");
  fs::create_directory(volume / ".Trash");
  // A real .Trash without the sticky bit is passed by as well.
  fs::permissions(volume / ".Trash", fs::perms::all);
  writeFile(volume / "work/again/file", "x");
  ASSERT_EQ(platform::moveToTrash(volume / "work/again", places), std::nullopt);
  EXPECT_TRUE(present(own() + "/files/again"));
  EXPECT_TRUE(fs::is_empty(volume / ".Trash"));
}

TEST_F(VolumeTrash, WhereNoTrashCanBeMadeTheFolderStays) {
  // A regular file at .Trash-<uid> stops that trash folder from being made, and with no shared
  // trash the move fails.
  writeFile(own(), "a file where the trash folder would go\n");
  auto failure = platform::moveToTrash(volume / "work/dirty", places);
  ASSERT_TRUE(failure);
  EXPECT_NE(failure->find("no trash folder can be made"), std::string::npos) << *failure;
  EXPECT_EQ(readText(volume / "work/dirty/file"), "kept\n");

  // With no volume top, the item would go to the home trash on another file system. The move fails
  // there too, and the folder stays.
  places.topDirectory = [](const std::string&) { return std::optional<std::string>(); };
  EXPECT_TRUE(platform::moveToTrash(volume / "work/dirty", places));
  EXPECT_EQ(readText(volume / "work/dirty/file"), "kept\n");
}

TEST_F(VolumeTrash, TheRealMountTableFindsTheTmpfs) {
  auto top = platform::mountPointOf(volume / "work/dirty");
  ASSERT_TRUE(top);
  // The mount point found in the real table is a proper prefix of the tmpfs folder, and the two
  // lie on the same device.
  EXPECT_EQ(volume.path().rfind(*top + "/", 0), 0u) << *top;
  EXPECT_EQ(fs::status(*top).type(), fs::file_type::directory);
  struct stat mount {}, folder {};
  ASSERT_EQ(::stat(top->c_str(), &mount), 0);
  ASSERT_EQ(::stat(volume.path().c_str(), &folder), 0);
  EXPECT_EQ(mount.st_dev, folder.st_dev);
}
