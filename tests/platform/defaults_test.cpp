/*
 * Tests a Defaults store that keeps JSON values by key in one file and reports each failed write
 * as a reason string. Reads take no lock and create nothing, while set and remove work under the
 * lock file at the path plus ".lock" and give up after the bound passed as the constructor's
 * second argument. A write replaces the file with a new one, leaves no temporary file, keeps a
 * link at the path in place, and moves a broken or oversized file aside under a ".corrupt-" name
 * first. LockHolder holds that lock from a forked process so a test can watch a store wait for it.
 */
#include "platform/defaults.h"

#include "common/json.h"
#include "support/file_checks.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::Defaults;
using namespace std::chrono_literals;

namespace {

// A file that cannot be opened gives an empty string, since both iterators then stand at the end
// at once.
std::string slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Names of the folder's entries other than the file itself and its lock.
std::vector<std::string> leftovers(const std::string& folder) {
  // Sorted, so the tests can compare against a fixed vector whatever order the directory lists its
  // entries in.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "defaults.json" && name != "defaults.json.lock") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Every entry of the folder, sorted.
// Another process holding an exclusive flock on a file until release() or the value goes.
class LockHolder {
 public:
  // Two pipes: "ready" carries the child's one-byte verdict back, and "hold" stays open in the
  // parent, so the child's blocking read on it keeps the lock until the parent closes its end.
  explicit LockHolder(const std::string& path) {
    int ready[2], hold[2];
    // If a pipe cannot be made, m_pid and m_hold stay -1, so holding() is false and release() does
    // nothing.
    if (::pipe2(ready, O_CLOEXEC) != 0 || ::pipe2(hold, O_CLOEXEC) != 0) return;
    m_pid = ::fork();
    // Child: it sends '1' only when both the open and the exclusive flock succeed, then waits on
    // the hold pipe.
    if (m_pid == 0) {
      ::close(ready[0]);
      ::close(hold[1]);  // else the holder would never see the end of file that releases it
      const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      const char locked = fd >= 0 && ::flock(fd, LOCK_EX) == 0 ? '1' : '0';
      (void)!::write(ready[1], &locked, 1);
      char byte;
      // Retries only reads cut short by a signal; a read of 0 at end of file, or of any byte, ends
      // the wait.
      while (::read(hold[0], &byte, 1) < 0 && errno == EINTR) {
      }
      ::_exit(0);
    }
    ::close(ready[1]);
    ::close(hold[0]);
    // The parent closed its copy of ready[1] above, so a child that dies before writing makes this
    // read return 0 instead of blocking.
    m_hold = hold[1];
    char locked = '0';
    // True only when the fork succeeded and the child reported '1'; a failed fork skips the read
    // through the short circuit.
    m_holding = m_pid > 0 && ::read(ready[0], &locked, 1) == 1 && locked == '1';
    ::close(ready[0]);
  }
  ~LockHolder() { release(); }
  LockHolder(const LockHolder&) = delete;
  LockHolder& operator=(const LockHolder&) = delete;

  bool holding() const { return m_holding; }
  // Idempotent: m_hold is set to -1, so the destructor after an explicit release returns at once.
  void release() {
    if (m_hold < 0) return;
    ::close(m_hold);  // the holder reads end of file and exits, which drops the lock
    m_hold = -1;
    // Waiting for the child to exit means its lock is gone by the time release returns.
    if (m_pid > 0) ::waitpid(m_pid, nullptr, 0);
  }

 private:
  pid_t m_pid = -1;
  int m_hold = -1;
  bool m_holding = false;
};

// Each test gets a fresh temporary folder, and the store's path lies two folders below it that do
// not exist yet, so a test can see whether a call creates them.
class DefaultsFile : public ::testing::Test {
 protected:
  TempFolder m_folder;
  // Must follow m_folder, because members are built in declaration order and this one reads it.
  std::string m_path = m_folder / "config/tavlin/defaults.json";
};

}  // namespace

TEST_F(DefaultsFile, TypedValuesRoundTrip) {
  Defaults defaults(m_path);
  EXPECT_EQ(defaults.get("refreshInterval"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(m_folder / "config")) << "a read creates nothing";

  // set returns no value on success and a reason on failure.
  EXPECT_EQ(defaults.set("refreshInterval", 45), std::nullopt);
  // The largest int64 must survive the round trip; a double cannot hold it exactly.
  EXPECT_EQ(defaults.set("big", INT64_MAX), std::nullopt);
  EXPECT_EQ(defaults.set("negative", -7), std::nullopt);
  EXPECT_EQ(defaults.set("endsIdleSessions", true), std::nullopt);
  // UTF-8 bytes and embedded quotes must be escaped and read back unchanged.
  EXPECT_EQ(defaults.set("title", "caf\xC3\xA9 \"quoted\""), std::nullopt);
  EXPECT_EQ(defaults.set("protectedPatterns", json::Value::array({"limactl", "colima"})), std::nullopt);

  // A second store on the same path, so the values checked come from the file.
  Defaults reread(m_path);
  EXPECT_EQ(reread.integer("refreshInterval"), 45);
  EXPECT_EQ(reread.integer("big"), INT64_MAX);
  EXPECT_EQ(reread.integer("negative"), -7);
  EXPECT_EQ(reread.boolean("endsIdleSessions"), true);
  EXPECT_EQ(reread.string("title"), "caf\xC3\xA9 \"quoted\"");
  EXPECT_EQ(reread.get("protectedPatterns"), json::Value::array({"limactl", "colima"}));
  // A value of another type reads as absent through the typed getters.
  EXPECT_EQ(reread.integer("title"), std::nullopt);
  EXPECT_EQ(reread.boolean("refreshInterval"), std::nullopt);
  EXPECT_EQ(reread.string("endsIdleSessions"), std::nullopt);

  EXPECT_EQ(reread.remove("title"), std::nullopt);
  EXPECT_EQ(reread.remove("never-set"), std::nullopt);
  // A removal through one store is seen by the other.
  EXPECT_EQ(defaults.get("title"), std::nullopt);
  EXPECT_EQ(defaults.integer("refreshInterval"), 45);
  EXPECT_TRUE(leftovers(m_folder / "config/tavlin").empty()) << "no temporary file stays behind";
  // The file is left readable and writable by its owner only.
  EXPECT_EQ(std::filesystem::status(m_path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// 30.0 reads as the integer 30 because it is whole; 2.5 does not; 18446744073709551615 lies above
// INT64_MAX and reads as absent rather than wrapping; the string "30" is not converted.
TEST_F(DefaultsFile, IntegersWrittenByHand) {
  writeFile(m_path, R"({"whole":30.0,"half":2.5,"huge":18446744073709551615,"text":"30"})");
  Defaults defaults(m_path);
  EXPECT_EQ(defaults.integer("whole"), 30);
  EXPECT_EQ(defaults.integer("half"), std::nullopt);
  EXPECT_EQ(defaults.integer("huge"), std::nullopt);
  EXPECT_EQ(defaults.integer("text"), std::nullopt);
}

TEST_F(DefaultsFile, FileThatDoesNotParseIsMovedAsideNotOverwritten) {
  const std::string folder = m_folder / "config/tavlin";
  // A cut-off object, and valid JSON that is not an object: both count as broken.
  for (const std::string broken : {"{\"refreshInterval\": 4", "[1, 2]"}) {
    writeFile(m_path, broken);
    Defaults defaults(m_path);
    EXPECT_EQ(defaults.get("refreshInterval"), std::nullopt);
    EXPECT_EQ(defaults.set("tourSeen", 1), std::nullopt);
    // The new file holds only the key just set; nothing from the broken text is carried over.
    EXPECT_EQ(json::parse(slurp(m_path)), json::Value({{"tourSeen", 1}}));
  }
  // Both broken files are kept, under different names, with what they held.
  const std::vector<std::string> aside = leftovers(folder);
  ASSERT_EQ(aside.size(), 2u);
  std::vector<std::string> contents;
  for (const std::string& name : aside) {
    EXPECT_EQ(name.rfind("defaults.json.corrupt-", 0), 0u) << name;
    contents.push_back(slurp(folder + "/" + name));
  }
  // Sorted, since the order of the moved-aside names need not match the order they were made in.
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"[1, 2]", "{\"refreshInterval\": 4"}));
}

// An empty file is not broken: no copy is moved aside.
TEST_F(DefaultsFile, EmptyFileIsAnEmptyStore) {
  writeFile(m_path, "");
  Defaults defaults(m_path);
  EXPECT_EQ(defaults.set("tourSeen", 1), std::nullopt);
  EXPECT_EQ(defaults.integer("tourSeen"), 1);
  EXPECT_TRUE(leftovers(m_folder / "config/tavlin").empty());
}

// A folder at the file's path makes set fail with a reason naming the path, and the folder is left
// in place.
TEST_F(DefaultsFile, UnreadableFileIsNeverReplaced) {
  std::filesystem::create_directories(m_path);  // a folder where the file should be
  Defaults defaults(m_path);
  const std::optional<std::string> reason = defaults.set("tourSeen", 1);
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find(m_path), std::string::npos) << *reason;
  EXPECT_TRUE(std::filesystem::is_directory(m_path));
  EXPECT_EQ(defaults.get("tourSeen"), std::nullopt);
}

// Two threads set 20 keys each on one store; all 40 must be in the file, so no write may drop
// another's key.
TEST_F(DefaultsFile, ThreadsSettingDifferentKeysKeepEveryKey) {
  Defaults defaults(m_path);
  constexpr int kEach = 20;
  auto writer = [&](const std::string& prefix) {
    for (int i = 0; i < kEach; ++i) EXPECT_EQ(defaults.set(prefix + std::to_string(i), i), std::nullopt);
  };
  std::thread first(writer, "first"), second(writer, "second");
  first.join();
  second.join();
  Defaults reread(m_path);
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(reread.integer("first" + std::to_string(i)), i);
    EXPECT_EQ(reread.integer("second" + std::to_string(i)), i);
  }
}

// Each store's read sees the other's latest write, so neither serves a value from before it.
TEST_F(DefaultsFile, TwoStoresOnOnePathSeeEachOthersWrites) {
  Defaults one(m_path), other(m_path);
  EXPECT_EQ(one.set("refreshInterval", 60), std::nullopt);
  EXPECT_EQ(other.integer("refreshInterval"), 60);
  EXPECT_EQ(other.set("refreshInterval", 90), std::nullopt);
  EXPECT_EQ(other.set("tourSeen", 1), std::nullopt);
  EXPECT_EQ(one.integer("refreshInterval"), 90);
  EXPECT_EQ(one.integer("tourSeen"), 1);
}

TEST_F(DefaultsFile, ProcessesWritingAtTheSameTimeLoseNothing) {
  constexpr int kProcesses = 3;
  constexpr int kEach = 100;
  Defaults ours(m_path);
  ASSERT_EQ(ours.set("start", 0), std::nullopt);  // the folder exists before the forks
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      Defaults theirs(m_path);
      bool ok = true;
      // set is called before ok is tested, so every key is tried even after a failure; ok stays
      // false once any set returned a reason.
      for (int i = 0; i < kEach; ++i) ok = !theirs.set("child" + std::to_string(p) + "-" + std::to_string(i), i) && ok;
      ::_exit(ok ? 0 : 1);
    }
    children.push_back(child);
  }
  for (int i = 0; i < kEach; ++i) EXPECT_EQ(ours.set("parent" + std::to_string(i), i), std::nullopt);
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write reported a failure";
  }
  // 100 keys from the parent and 300 from the three children must all be present.
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(ours.integer("parent" + std::to_string(i)), i);
    for (int p = 0; p < kProcesses; ++p) EXPECT_EQ(ours.integer("child" + std::to_string(p) + "-" + std::to_string(i)), i);
  }
  EXPECT_TRUE(leftovers(m_folder / "config/tavlin").empty()) << "no temporary file stays behind";
}

TEST_F(DefaultsFile, HeldLockStopsNoReadAndFailsAWriteWithinItsBound) {
  // Writes on this store give up waiting for the lock after 300 ms.
  Defaults defaults(m_path, 300ms);
  ASSERT_EQ(defaults.set("refreshInterval", 45), std::nullopt);
  LockHolder holder(m_path + ".lock");
  ASSERT_TRUE(holder.holding());

  // Both calls run on their own threads, so a call that waits on the holder shows as a timeout
  // instead of hanging the test.
  auto read = std::async(std::launch::async, [&] { return defaults.integer("refreshInterval"); });
  auto write = std::async(std::launch::async, [&] { return defaults.set("refreshInterval", 60); });
  // Far past the write's bound: only a call that waits for the holder gets here.
  const bool readReturned = read.wait_for(20s) == std::future_status::ready;
  const bool writeReturned = write.wait_for(20s) == std::future_status::ready;
  holder.release();  // lets a call that did wait end, so the test reports rather than hangs
  EXPECT_TRUE(readReturned) << "a read waited for the lock";
  EXPECT_TRUE(writeReturned) << "a write waited past its bound";
  // The read gives the stored 45 while the lock is held: reads do not take it.
  EXPECT_EQ(read.get(), 45);
  const std::optional<std::string> reason = write.get();
  ASSERT_TRUE(reason) << "a write without the lock";
  EXPECT_NE(reason->find(m_path + ".lock"), std::string::npos) << *reason;
  EXPECT_EQ(defaults.integer("refreshInterval"), 45);
  // Once the holder lets go, the same store writes again.
  EXPECT_EQ(defaults.set("refreshInterval", 60), std::nullopt);
  EXPECT_EQ(defaults.integer("refreshInterval"), 60);
}

TEST_F(DefaultsFile, LockThatIsNoFileStopsEveryWrite) {
  const std::string lock = m_path + ".lock";
  const std::string elsewhere = m_folder / "elsewhere";
  struct Case {
    const char* what;
    std::function<void()> make;
  };
  // The lock path is made a link to a file, a dangling link, or a folder; each must fail the write
  // with a reason naming it.
  const Case cases[] = {
      {"a link to a file", [&] { writeFile(elsewhere, ""); std::filesystem::create_symlink(elsewhere, lock); }},
      {"a dangling link", [&] { std::filesystem::create_symlink(elsewhere, lock); }},
      {"a folder", [&] { std::filesystem::create_directory(lock); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    writeFile(m_path, R"({"tourSeen":1})");
    c.make();
    Defaults defaults(m_path, 300ms);
    const std::optional<std::string> reason = defaults.set("tourSeen", 2);
    ASSERT_TRUE(reason);
    EXPECT_NE(reason->find(lock), std::string::npos) << *reason;
    EXPECT_EQ(defaults.integer("tourSeen"), 1);
    // Only the file and the lock remain, so the failed write left no temporary file.
    EXPECT_EQ(entries(m_folder / "config/tavlin"), (std::vector<std::string>{"defaults.json", "defaults.json.lock"}));
    EXPECT_EQ(readText(elsewhere), "") << "the lock was followed";
    // Cleared between cases, so each starts with no lock path.
    std::filesystem::remove_all(lock);
    std::filesystem::remove(elsewhere);
  }
}

TEST_F(DefaultsFile, BrokenOrOversizedFileReadsAsEmptyAndOnlyAWriteMovesItAside) {
  const std::string folder = m_folder / "config/tavlin";
  for (const bool oversized : {false, true}) {
    SCOPED_TRACE(oversized ? "oversized" : "broken");
    // Cleared each round, so the second round starts without the first round's moved-aside copy.
    std::filesystem::remove_all(folder);
    writeFile(m_path, R"({"refreshInterval": 45)");
    // 64 << 20 plus one is 67,108,865 bytes; this file reads as empty just like the broken one.
    if (oversized) std::filesystem::resize_file(m_path, (64u << 20) + 1);  // sparse: cheap to make
    const auto size = std::filesystem::file_size(m_path);

    Defaults defaults(m_path);
    EXPECT_EQ(defaults.get("refreshInterval"), std::nullopt);
    EXPECT_EQ(defaults.integer("tourSeen"), std::nullopt);
    // A read leaves the folder and the file as they were.
    EXPECT_EQ(entries(folder), std::vector<std::string>{"defaults.json"}) << "a read changed the folder";
    EXPECT_EQ(std::filesystem::file_size(m_path), size);

    EXPECT_EQ(defaults.set("tourSeen", 1), std::nullopt);
    EXPECT_EQ(json::parse(slurp(m_path)), json::Value({{"tourSeen", 1}}));
    const std::vector<std::string> aside = leftovers(folder);
    ASSERT_EQ(aside.size(), 1u);
    // The moved-aside copy keeps the file's full size.
    EXPECT_EQ(std::filesystem::file_size(folder + "/" + aside[0]), size);
  }
}

TEST_F(DefaultsFile, SettingsFileThatIsALinkStaysALink) {
  const std::string target = m_folder / "dotfiles/tavlin.json";
  writeFile(target, R"({"refreshInterval": 45})");
  std::filesystem::create_directories(m_folder / "config/tavlin");
  // Relative to config/tavlin, this link names dotfiles/tavlin.json in the temporary folder.
  std::filesystem::create_symlink("../../dotfiles/tavlin.json", m_path);
  Defaults defaults(m_path);
  EXPECT_EQ(defaults.integer("refreshInterval"), 45);

  EXPECT_EQ(defaults.set("tourSeen", 1), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(m_path));
  // The write went to the link's target; the existing key is kept and the new one added.
  EXPECT_EQ(json::parse(slurp(target)), json::Value({{"refreshInterval", 45}, {"tourSeen", 1}}));

  // A broken file behind the link is moved aside beside itself, and the link leads to the new one.
  writeFile(target, "{broken");
  EXPECT_EQ(defaults.set("tourSeen", 2), std::nullopt);
  EXPECT_TRUE(std::filesystem::is_symlink(m_path));
  EXPECT_EQ(json::parse(slurp(target)), json::Value({{"tourSeen", 2}}));
  const std::vector<std::string> dotfiles = entries(m_folder / "dotfiles");
  ASSERT_EQ(dotfiles.size(), 2u);
  // Index 1 relies on a sorted listing: "tavlin.json" is a prefix of the moved-aside name, so it
  // sorts first.
  EXPECT_EQ(dotfiles[1].rfind("tavlin.json.corrupt-", 0), 0u) << dotfiles[1];
  EXPECT_EQ(leftovers(m_folder / "config/tavlin"), std::vector<std::string>{});
}

TEST_F(DefaultsFile, ValueEqualToTheStoredOneWritesNothing) {
  Defaults defaults(m_path);
  // An array holding an object and a non-integer number, so equality is tested on a nested value
  // read back from the file.
  const json::Value groups = json::Value::array({200, {{"session", "s"}, {"noted", 1.7e9 + 0.25}}});
  ASSERT_EQ(defaults.set("commandGroups", groups), std::nullopt);
  ASSERT_EQ(defaults.set("refreshInterval", 30), std::nullopt);
  // A second name for the file as written: a rewrite puts a new file under the first name only.
  const std::string written = m_folder / "written";
  // A hard link shares the inode, so an unchanged inode below shows the file was not rewritten.
  ASSERT_EQ(::link(m_path.c_str(), written.c_str()), 0);

  EXPECT_EQ(defaults.set("commandGroups", groups), std::nullopt);
  // A fresh store on the path compares with the file, not with what an earlier call held.
  EXPECT_EQ(Defaults(m_path).set("refreshInterval", 30), std::nullopt);
  EXPECT_EQ(defaults.remove("never-set"), std::nullopt);
  EXPECT_EQ(inodeOf(m_path), inodeOf(written));

  EXPECT_EQ(defaults.set("refreshInterval", 60), std::nullopt);
  // A real change puts a new file at the path instead of writing into the old one.
  EXPECT_NE(inodeOf(m_path), inodeOf(written));
  EXPECT_EQ(defaults.integer("refreshInterval"), 60);
}

// standard() gives one store per process, placed under XDG_CONFIG_HOME as set at its first call;
// the variable is set only around that call.
TEST(DefaultsStandard, LivesUnderTheConfigFolderAndIsMadeOnce) {
  TempFolder folder;
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  Defaults& standard = Defaults::standard();
  ::unsetenv("XDG_CONFIG_HOME");
  // If an earlier test in this process made it first, its path lies elsewhere and nothing here can
  // be checked.
  if (standard.path().rfind(folder.path(), 0) != 0) GTEST_SKIP() << "made earlier in this process";
  EXPECT_EQ(standard.path(), folder / "tavlin/defaults.json");
  EXPECT_EQ(&Defaults::standard(), &standard);
}
