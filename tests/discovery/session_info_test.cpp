// Project names and titles from transcripts, and the cache in front of them.
#include "discovery/session_info.h"

#include "support/stuck_mount.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <filesystem>

namespace {

TEST(SessionInfo, FolderNameKeepsOnlyAsciiLettersAndDigits) {
  const std::pair<std::string, std::string> cases[] = {
      {"/Users/dev/my.app", "-Users-dev-my-app"},
      {"/home/dev/code/shop", "-home-dev-code-shop"},
      {"/tmp/caf\u00e9", "-tmp-caf-"},         // precomposed
      {"/tmp/cafe\u0301", "-tmp-caf-"},        // e with a combining accent: one character
      {"/tmp/\U0001F1E9\U0001F1EA!", "-tmp---"},  // a flag is one character
      {"a\xff" "b", "a-b"},
      {"", ""},
  };
  for (const auto& [path, name] : cases) EXPECT_EQ(SessionInfo::folderName(path), name) << path;
}

TEST(SessionInfo, ProjectNameDropsTheHomePrefix) {
  const std::pair<const char*, const char*> cases[] = {
      {"-Users-dev-code-shop", "code-shop"},
      {"-Users-dev", "~"},
      {"-Users-dev-", "~"},
      {"-private-tmp-x", "private-tmp-x"},
      {"--a--", "a"},
      {"-Users-developer-x", "eloper-x"},  // a plain text prefix
  };
  for (const auto& [folder, name] : cases)
    EXPECT_EQ(SessionInfo::projectName(folder, "/Users/dev"), name) << folder;
}

std::string titleLine(const std::string& title) {
  return R"({"type":"ai-title","aiTitle":")" + title + R"(","sessionId":"s"})" "\n";
}

class TranscriptTest : public ::testing::Test {
 protected:
  TempFolder home;
  std::string transcript(const std::string& folder, const std::string& id, const std::string& text) {
    std::string path = home / (".claude/projects/" + folder + "/" + id + ".jsonl");
    writeFile(path, text);
    return path;
  }
};

TEST_F(TranscriptTest, TitleIsTheLastTitleLineOfTheLast2MiB) {
  const std::string filler = R"({"type":"user","message":")" + std::string(1000, 'x') + "\"}\n";
  std::string big = titleLine("too early");
  while (big.size() < 2 * 1024 * 1024 + 10) big += filler;
  EXPECT_EQ(SessionInfo::title(transcript("p", "big", big)), std::nullopt);
  EXPECT_EQ(SessionInfo::title(transcript("p", "late", big + titleLine("in reach"))), "in reach");

  std::string several = titleLine("first") + filler + titleLine("second") +
                        R"({"type":"ai-title","aiTitle":""})" "\n" + "{\"ai-title\" broken\n";
  EXPECT_EQ(SessionInfo::title(transcript("p", "several", several)), "second");
  EXPECT_EQ(SessionInfo::title(transcript("p", "crlf", titleLine("windows").insert(0, "\r\n") + "\r\n")), "windows");
  EXPECT_EQ(SessionInfo::title(transcript("p", "bad", titleLine("caf\xff"))), "caf\uFFFD");
  EXPECT_EQ(SessionInfo::title(transcript("p", "none", filler)), std::nullopt);
  EXPECT_EQ(SessionInfo::title(home / "missing.jsonl"), std::nullopt);
  EXPECT_EQ(SessionInfo::title(home.path()), std::nullopt);
}

TEST_F(TranscriptTest, ReadFindsTheFirstProjectFolderInListingOrder) {
  std::string homeName = SessionInfo::folderName(home.path());
  transcript(homeName + "-code-shop", "s1", titleLine("Shop"));
  transcript(homeName + "-code-other", "s1", titleLine("Other"));
  transcript(homeName, "s2", "");
  std::string first;
  for (const auto& entry : std::filesystem::directory_iterator(home / ".claude/projects")) {
    if (std::filesystem::exists(entry.path() / "s1.jsonl")) {
      first = entry.path().filename().string();
      break;
    }
  }
  SessionInfo::Info expected{first == homeName + "-code-shop" ? "code-shop" : "code-other",
                             first == homeName + "-code-shop" ? "Shop" : "Other"};
  EXPECT_EQ(SessionInfo::read(home.path(), "s1"), expected);
  EXPECT_EQ(SessionInfo::read(home.path(), "s2"), (SessionInfo::Info{"~", std::nullopt}));
  EXPECT_EQ(SessionInfo::read(home.path(), "s3"), SessionInfo::Info{});
  EXPECT_EQ(SessionInfo::read("", "s1"), SessionInfo::Info{});
}

// Outside text never becomes a path: these IDs would reach other files.
TEST_F(TranscriptTest, SessionIDsThatAreNotFileNamesNameNothing) {
  transcript("p", "..", titleLine("dots"));
  transcript("p", ".", titleLine("dot"));
  transcript("p/a", "b", titleLine("nested"));
  for (const std::string& id : std::vector<std::string>{"..", ".", "a/b", std::string("a\0b", 3)})
    EXPECT_EQ(SessionInfo::read(home.path(), id), SessionInfo::Info{}) << id;
  EXPECT_TRUE(SessionInfo::namesFile("..."));
}

TEST_F(TranscriptTest, CacheKeepsFoundAnswersAndRetriesUnknownOnes) {
  SessionInfo::Cache cache(home.path());
  EXPECT_EQ(cache.lookup("s1").project, SessionInfo::kUnknownProject);
  std::string path = transcript("-x-shop", "s1", "");
  EXPECT_EQ(cache.lookup("s1"), (SessionInfo::Info{"x-shop", std::nullopt}));
  writeFile(path, titleLine("Later"));
  EXPECT_EQ(cache.lookup("s1"), (SessionInfo::Info{"x-shop", std::nullopt}));
}

// A prober that runs the work on the calling thread and counts the probes, each of which would
// be a thread of its own.
struct CountingProber {
  std::shared_ptr<int> probes = std::make_shared<int>(0);
  SessionInfo::Prober prober() const {
    return [probes = probes](const std::string&, std::function<void()> work) {
      ++*probes;
      work();
      return true;
    };
  }
};

std::vector<std::string> sessionIDs(int count) {
  std::vector<std::string> ids;
  for (int i = 0; i < count; ++i) ids.push_back("gone-" + std::to_string(i));
  return ids;
}

// Fifty closed sessions without transcripts cost one probe per look, not one each.
TEST_F(TranscriptTest, SessionsAreLookedUpTogetherInOneProbe) {
  transcript("-x-shop", "known", titleLine("Shop"));
  CountingProber counting;
  SessionInfo::Cache cache(home.path(), counting.prober());
  std::vector<std::string> ids = sessionIDs(50);
  ids.push_back("known");
  ids.push_back("gone-0");  // asked twice, looked up once
  const SessionInfo::Infos infos = cache.lookup(ids);
  EXPECT_EQ(*counting.probes, 1);
  EXPECT_EQ(infos.size(), 51u);
  EXPECT_EQ(infos.at("known"), (SessionInfo::Info{"x-shop", "Shop"}));
  EXPECT_EQ(infos.at("gone-7"), SessionInfo::Info{});

  // Found answers are kept: a look of them alone asks nothing.
  EXPECT_EQ(cache.lookup(std::vector<std::string>{"known"}).at("known").title, "Shop");
  EXPECT_EQ(*counting.probes, 1);
  // Nor does a look of IDs that cannot name a file.
  EXPECT_EQ(cache.lookup(std::vector<std::string>{"..", "a/b"}).at(".."), SessionInfo::Info{});
  EXPECT_EQ(*counting.probes, 1);
}

// A miss is remembered while the projects folder stays as it was; a transcript that appears later
// is found at the next look.
TEST_F(TranscriptTest, MissesAreRememberedUntilTheProjectsFolderChanges) {
  transcript("-x-shop", "other", "");
  const std::string folder = home / ".claude/projects/-x-shop";
  // The same modification times, well in the past, as after a quiet while.
  const auto past = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(5);
  const auto settle = [&] {
    std::filesystem::last_write_time(folder, past);
    std::filesystem::last_write_time(home / ".claude/projects", past);
  };
  settle();
  int reads = 0;
  SessionInfo::Cache cache(home.path(), [&reads](const std::string&, std::function<void()> work) {
    ++reads;
    work();
    return true;
  });
  const std::vector<std::string> ids = sessionIDs(3);
  EXPECT_EQ(cache.lookup(ids).at("gone-1"), SessionInfo::Info{});
  // Unchanged folders: the miss stands even for a transcript written without the folder's time
  // moving (which only a later change of the folder reveals).
  writeFile(folder + "/gone-1.jsonl", titleLine("Late"));
  settle();
  EXPECT_EQ(cache.lookup(ids).at("gone-1"), SessionInfo::Info{});
  // A new transcript moves its folder's time: the misses are looked up again.
  transcript("-x-shop", "gone-2", titleLine("New"));
  EXPECT_EQ(cache.lookup(ids).at("gone-1"), (SessionInfo::Info{"x-shop", "Late"}));
  EXPECT_EQ(cache.lookup(ids).at("gone-2"), (SessionInfo::Info{"x-shop", "New"}));
  EXPECT_EQ(reads, 4);  // one probe per look
}

// Transcripts on a mount that stopped answering: the session stays unknown, in time, and asking
// again while the first look still hangs answers at once.
TEST_F(TranscriptTest, ProjectsThatStopAnsweringLeaveTheSessionUnknown) {
  const std::string stuck = home / ".claude/projects/-stuck";
  std::filesystem::create_directories(stuck);
  StuckMount mount(stuck);
  if (!mount.failure().empty()) GTEST_SKIP() << mount.failure();
  mount.stopReading();
  SessionInfo::Cache cache(home.path());
  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  EXPECT_EQ(cache.lookup("s1"), SessionInfo::Info{});
  const Clock::time_point again = Clock::now();
  EXPECT_LT(again - start, std::chrono::seconds(10));
  EXPECT_EQ(cache.lookup("s1"), SessionInfo::Info{});
  EXPECT_LT(Clock::now() - again, std::chrono::seconds(1));
}

}  // namespace
