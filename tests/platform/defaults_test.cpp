#include "platform/defaults.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using platform::Defaults;

namespace {

std::string slurp(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Names of the folder's entries other than the file itself and its lock.
std::vector<std::string> leftovers(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name != "defaults.json" && name != "defaults.json.lock") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

class DefaultsFile : public ::testing::Test {
 protected:
  TempFolder m_folder;
  std::string m_path = m_folder / "config/tavlin/defaults.json";
};

}  // namespace

TEST_F(DefaultsFile, TypedValuesRoundTrip) {
  Defaults defaults(m_path);
  EXPECT_EQ(defaults.get("refreshInterval"), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(m_folder / "config")) << "a read creates nothing";

  EXPECT_EQ(defaults.set("refreshInterval", 45), std::nullopt);
  EXPECT_EQ(defaults.set("big", INT64_MAX), std::nullopt);
  EXPECT_EQ(defaults.set("negative", -7), std::nullopt);
  EXPECT_EQ(defaults.set("endsIdleSessions", true), std::nullopt);
  EXPECT_EQ(defaults.set("title", "caf\xC3\xA9 \"quoted\""), std::nullopt);
  EXPECT_EQ(defaults.set("protectedPatterns", json::Value::array({"limactl", "colima"})), std::nullopt);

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
  EXPECT_EQ(defaults.get("title"), std::nullopt);
  EXPECT_EQ(defaults.integer("refreshInterval"), 45);
  EXPECT_TRUE(leftovers(m_folder / "config/tavlin").empty()) << "no temporary file stays behind";
  EXPECT_EQ(std::filesystem::status(m_path).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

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
  for (const std::string broken : {"{\"refreshInterval\": 4", "[1, 2]"}) {
    writeFile(m_path, broken);
    Defaults defaults(m_path);
    EXPECT_EQ(defaults.get("refreshInterval"), std::nullopt);
    EXPECT_EQ(defaults.set("tourSeen", 1), std::nullopt);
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
  std::sort(contents.begin(), contents.end());
  EXPECT_EQ(contents, (std::vector<std::string>{"[1, 2]", "{\"refreshInterval\": 4"}));
}

TEST_F(DefaultsFile, EmptyFileIsAnEmptyStore) {
  writeFile(m_path, "");
  Defaults defaults(m_path);
  EXPECT_EQ(defaults.set("tourSeen", 1), std::nullopt);
  EXPECT_EQ(defaults.integer("tourSeen"), 1);
  EXPECT_TRUE(leftovers(m_folder / "config/tavlin").empty());
}

TEST_F(DefaultsFile, UnreadableFileIsNeverReplaced) {
  std::filesystem::create_directories(m_path);  // a folder where the file should be
  Defaults defaults(m_path);
  const std::optional<std::string> reason = defaults.set("tourSeen", 1);
  ASSERT_TRUE(reason);
  EXPECT_NE(reason->find(m_path), std::string::npos) << *reason;
  EXPECT_TRUE(std::filesystem::is_directory(m_path));
  EXPECT_EQ(defaults.get("tourSeen"), std::nullopt);
}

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

TEST_F(DefaultsFile, TwoStoresOnOnePathSeeEachOthersWrites) {
  Defaults one(m_path), other(m_path);
  EXPECT_EQ(one.set("refreshInterval", 60), std::nullopt);
  EXPECT_EQ(other.integer("refreshInterval"), 60);
  EXPECT_EQ(other.set("refreshInterval", 90), std::nullopt);
  EXPECT_EQ(other.set("tourSeen", 1), std::nullopt);
  EXPECT_EQ(one.integer("refreshInterval"), 90);
  EXPECT_EQ(one.integer("tourSeen"), 1);
}

TEST_F(DefaultsFile, AnotherProcessWritingAtTheSameTimeLosesNothing) {
  constexpr int kEach = 20;
  Defaults ours(m_path);
  ASSERT_EQ(ours.set("start", 0), std::nullopt);  // the folder exists before the fork
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    Defaults theirs(m_path);
    bool ok = true;
    for (int i = 0; i < kEach; ++i) ok = !theirs.set("child" + std::to_string(i), i) && ok;
    ::_exit(ok ? 0 : 1);
  }
  for (int i = 0; i < kEach; ++i) EXPECT_EQ(ours.set("parent" + std::to_string(i), i), std::nullopt);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  for (int i = 0; i < kEach; ++i) {
    EXPECT_EQ(ours.integer("parent" + std::to_string(i)), i);
    EXPECT_EQ(ours.integer("child" + std::to_string(i)), i);
  }
}

TEST(DefaultsStandard, LivesUnderTheConfigFolderAndIsMadeOnce) {
  TempFolder folder;
  ::setenv("XDG_CONFIG_HOME", folder.path().c_str(), 1);
  Defaults& standard = Defaults::standard();
  ::unsetenv("XDG_CONFIG_HOME");
  if (standard.path().rfind(folder.path(), 0) != 0) GTEST_SKIP() << "made earlier in this process";
  EXPECT_EQ(standard.path(), folder / "tavlin/defaults.json");
  EXPECT_EQ(&Defaults::standard(), &standard);
}
