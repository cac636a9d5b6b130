/*
 * Tests the scratch scan, which finds session folders under a per-user root by their name, judges
 * them closed by modification times, sizes them with du and groups them into disk items per
 * project, pooling small ones into one rest item. The Scratch fixture drives Disk::scratch and
 * Disk::isClosed through a ScratchServices of callables: a root, a home folder, a fixed clock and
 * a command runner that plays du from the sizes table and records each run. The free tests cover
 * the name pattern, the parsing of du output and the batching in Disk::measure.
 */
#include "disk/scratch.h"

#include "support/temp_folder.h"
#include "support/sizes.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <map>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::system_clock;
// Project folders named after paths under this home, such as -home-dev-at, are expected to be
// titled by what follows it, here "at".
const std::string kHome = "/home/dev";

// Builds a name that matches the session pattern: 24 fixed characters, then n zero-padded to
// twelve digits, so 1 gives an id ending in 000000000001.
std::string sessionID(int n) {
  // Twelve digits plus the terminating null.
  char digits[13];
  std::snprintf(digits, sizeof digits, "%012d", n);
  return "0123abcd-ef01-4567-89ab-" + std::string(digits);
}

// A scratch root in a temporary folder, a fixed clock and a du that answers from a table.
class Scratch : public ::testing::Test {
 protected:
  Disk::ScratchServices services() {
    return {[this] { return std::optional<std::string>(root); }, [] { return kHome; }, [this] { return now; },
            [this](const std::vector<std::string>& arguments) {
              runs.push_back(arguments);
              std::string out;
              // Arguments 0 and 1 are the options "-sk" and "--", as DuMeasure checks, so paths
              // start at index 2.
              for (std::size_t i = 2; i < arguments.size(); ++i)
                if (auto size = sizes.find(arguments[i]); size != sizes.end())
                  out += std::to_string(size->second / 1024) + "\t" + arguments[i] + "\n";
              return out;
            }};
  }

  // Sets the modification time to exactly `age` seconds before the test's clock.
  void age(const std::string& path, long seconds) {
    const long then = Clock::to_time_t(now) - seconds;
    // Access and modification times are both set to the same instant.
    const timespec times[2] = {{then, 0}, {then, 0}};
    // AT_SYMLINK_NOFOLLOW dates a link itself rather than the folder it points to.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
  }

  // A session folder `seconds` old, sized `bytes` by the fake du.
  std::string session(const std::string& project, const std::string& id, long seconds = 7200,
                      std::uint64_t bytes = 0) {
    const std::string path = root + "/" + project + "/" + id;
    fs::create_directories(path);
    age(path, seconds);
    // Zero bytes leaves the path out of the table, so the fake du gives it no size.
    if (bytes) sizes[path] = bytes;
    return path;
  }

  std::vector<DiskItem> scan(const Disk::Context& context = {}) { return Disk::scratch(context, services()); }
  bool closed(const std::string& id, const std::string& project, const Disk::Context& context = {}) {
    return Disk::isClosed(id, project, context, services());
  }

  TempFolder tmp;
  // The root is made only when a session is created, which NoRootNoItems relies on.
  std::string root = tmp / "claude-1000";
  // Every age is counted back from this fixed instant, never from the real clock.
  Clock::time_point now = Clock::from_time_t(1'700'000'000);
  std::map<std::string, std::uint64_t> sizes;
  std::vector<std::vector<std::string>> runs;
};

TEST(SessionFolderName, MatchesOnlyTheWholePattern) {
  const std::pair<std::string, bool> cases[] = {
      {"0123abcd-ef01-4567-89ab-0123456789ab", true},
      {"ABCDEF01-ABCD-ABCD-ABCD-ABCDEF012345", true},
      {"01234567----------------------------", true},  // any arrangement after the first dash
      {"01234567-0123456789abcdef0123456789a", true},
      {"g123abcd-ef01-4567-89ab-0123456789ab", false},  // a letter beyond f
      {"0123abcd-ef01-4567-89ab-0123456789ag", false},
      {"0123abcd0ef01-4567-89ab-0123456789ab", false},  // no dash after eight digits
      {"0123abcd-ef01-4567-89ab-0123456789a", false},   // 35 characters
      {"0123abcd-ef01-4567-89ab-0123456789abc", false},  // 37 characters
      {"notes.txt", false},
      {"", false},
  };
  for (const auto& [name, matches] : cases) EXPECT_EQ(Disk::isSessionFolderName(name), matches) << name;
}

TEST_F(Scratch, ClosedOnlyAfterMoreThanAnHourOfTheNewestTime) {
  const std::string id = sessionID(1);
  const std::string folder = session("-p", id);
  fs::create_directories(folder + "/tasks");
  fs::create_directories(folder + "/scratchpad");
  // Each row gives ages in seconds for the folder, tasks and scratchpad. The newest of the three
  // decides: in {7200, 3600, 9000}, tasks at 3600 seconds is not more than an hour old, so the
  // session is open.
  const std::tuple<long, long, long, bool> cases[] = {
      {3600, 3600, 3600, false},  // exactly an hour is not more than an hour
      {3601, 3601, 3601, true},
      {7200, 3600, 9000, false},  // tasks changed recently
      {7200, 9000, 3000, false},  // scratchpad changed recently
      {3601, 9000, 9000, true},
  };
  for (const auto& [own, tasks, scratchpad, expected] : cases) {
    age(folder + "/tasks", tasks);
    age(folder + "/scratchpad", scratchpad);
    age(folder, own);
    EXPECT_EQ(closed(id, "-p"), expected) << own << " " << tasks << " " << scratchpad;
  }
}

TEST_F(Scratch, FolderWithoutReadableTimesIsNotClosed) {
  fs::create_directories(root + "/-p");
  // No session folder exists, so there are no times to read.
  EXPECT_FALSE(closed(sessionID(1), "-p"));
  // Names that climb out of the project, or a project that climbs out of the root, are never
  // judged closed.
  EXPECT_FALSE(closed("..", "-p"));
  EXPECT_FALSE(closed(sessionID(1), "../-p"));
}

TEST_F(Scratch, LiveSessionsAndOpenProjectsProtectFolders) {
  session("-live", sessionID(1), 7200, 30 * kMiB);
  session("-busy", sessionID(2), 7200, 30 * kMiB);
  session("-busy", sessionID(3), 7200, 30 * kMiB);
  session("-old", sessionID(4), 7200, 30 * kMiB);
  Disk::Context context;
  context.sessions = {sessionID(1)};
  // Naming a project protects every session in it, here both sessionID(2) and sessionID(3).
  context.projects = {"-busy"};

  EXPECT_FALSE(closed(sessionID(1), "-live", context));
  EXPECT_FALSE(closed(sessionID(3), "-busy", context));
  const auto items = scan(context);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, "scratch:-old");
  EXPECT_EQ(items[0].paths, std::vector<std::string>{root + "/-old/" + sessionID(4)});
}

TEST_F(Scratch, IgnoresNamesOutsideThePatternAndLinks) {
  session("-p", "notes", 7200, 30 * kMiB);
  session("-p", "g123abcd-ef01-4567-89ab-0123456789ab", 7200, 30 * kMiB);
  const std::string kept = session("-p", sessionID(1), 7200, 30 * kMiB);
  // A project or a session folder that is a link would lead outside the root.
  TempFolder elsewhere;
  fs::create_directories(elsewhere / sessionID(2));
  age(elsewhere / sessionID(2), 7200);
  // The fake du would size these linked folders, so leaving them out is up to the scan itself.
  fs::create_directory_symlink(elsewhere.path(), root + "/-linked");
  sizes[root + "/-linked/" + sessionID(2)] = 30 * kMiB;
  fs::create_directory_symlink(elsewhere / sessionID(2), root + "/-p/" + sessionID(3));
  sizes[root + "/-p/" + sessionID(3)] = 30 * kMiB;

  const auto items = scan();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].paths, std::vector<std::string>{kept});
  EXPECT_FALSE(closed(sessionID(2), "-linked"));
  EXPECT_FALSE(closed(sessionID(3), "-p"));
}

TEST_F(Scratch, NoRootNoItems) {
  EXPECT_TRUE(scan().empty());  // the root was never made
  session("-p", sessionID(1), 7200, 30 * kMiB);
  auto none = services();
  // With no root at all, even a folder that is already present yields nothing.
  none.root = [] { return std::optional<std::string>(); };
  EXPECT_TRUE(Disk::scratch({}, none).empty());
  EXPECT_FALSE(Disk::isClosed(sessionID(1), "-p", {}, none));
}

TEST_F(Scratch, TwentyMebibytesMakeAnItemOfTheirOwn) {
  session("-home-dev-at", sessionID(1), 7200, 20 * kMiB);
  session("-home-dev-below", sessionID(2), 7200, 20 * kMiB - 1024);
  // The second and third sessions share a project below the threshold, so they are pooled into the
  // rest: 20479 KiB plus 0 KiB is 20 MiB - 1024 bytes.
  session("-home-dev-below", sessionID(3), 7200, 1023);  // du counts whole KiB
  const auto items = scan();
  ASSERT_EQ(items.size(), 2u);
  EXPECT_EQ(items[0].id, "scratch:-home-dev-at");
  EXPECT_EQ(items[0].title, "at");
  EXPECT_EQ(items[0].bytes, 20 * kMiB);
  EXPECT_EQ(items[1].id, "scratch:rest");
  EXPECT_EQ(items[1].bytes, 20 * kMiB - 1024);
}

TEST_F(Scratch, ItemsLargestFirstThenTheRest) {
  struct Case {
    std::vector<std::uint64_t> projects;  // one session each, except where noted
    std::vector<std::string> titles;
  };
  // Below 20 MiB per project everything pools into "All projects". Otherwise the large projects
  // come first, by size, followed by the count of the others.
  const Case cases[] = {
      {{1 * kMiB, 2 * kMiB, 3 * kMiB}, {"All projects"}},
      {{30 * kMiB, 1 * kMiB}, {"p0", "1 other project"}},
      {{1 * kMiB, 30 * kMiB, 2 * kMiB}, {"p1", "2 other projects"}},
      {{25 * kMiB, 40 * kMiB, 25 * kMiB}, {"p1", "p0", "p2"}},  // equal sizes keep their order
  };
  for (const Case& test : cases) {
    // Clears the previous case, so reusing sessionID(i) across cases cannot collide.
    fs::remove_all(root);
    sizes.clear();
    for (std::size_t i = 0; i < test.projects.size(); ++i)
      session("-home-dev-p" + std::to_string(i), sessionID(int(i)), 7200, test.projects[i]);
    std::vector<std::string> titles;
    for (const DiskItem& item : scan()) {
      titles.push_back(item.title);
      EXPECT_EQ(item.kind, DiskItem::Kind::scratch);
      EXPECT_EQ(item.state, DiskItem::State::removable());
      EXPECT_EQ(item.note, std::nullopt);
      EXPECT_EQ(item.repository, std::nullopt);
    }
    EXPECT_EQ(titles, test.titles);
  }
}

TEST_F(Scratch, DetailsCountSessionsAndTheRestGathersPaths) {
  const std::string one = session("-home-dev-one", sessionID(1), 7200, 30 * kMiB);
  // Two 16 MiB sessions are each below the threshold, but their project totals 32 MiB, so the
  // threshold applies to a project's sum. That puts "two" ahead of "one" at 30 MiB.
  const std::string a = session("-home-dev-two", sessionID(2), 7200, 16 * kMiB);
  const std::string b = session("-home-dev-two", sessionID(3), 7200, 16 * kMiB);
  const std::string c = session("-home-dev-small", sessionID(4), 7200, 1 * kMiB);
  const std::string d = session("-home-dev-tiny", sessionID(5), 7200, 1 * kMiB);
  const auto items = scan();
  ASSERT_EQ(items.size(), 3u);
  EXPECT_EQ(items[0].title, "two");
  EXPECT_EQ(items[0].detail, "2 closed sessions");
  EXPECT_EQ(items[0].paths, (std::vector<std::string>{a, b}));
  EXPECT_EQ(items[1].detail, "1 closed session");
  EXPECT_EQ(items[2].title, "2 other projects");
  EXPECT_EQ(items[2].detail, "2 closed sessions");
  EXPECT_EQ(items[2].paths, (std::vector<std::string>{c, d}));
  EXPECT_EQ(items[2].bytes, 2 * kMiB);
}

TEST_F(Scratch, RestThatDuCouldNotSizeIsLeftOut) {
  session("-big", sessionID(1), 7200, 30 * kMiB);
  // With no du size, the only small session is dropped, and no rest item is made at all.
  session("-unsized", sessionID(2));
  const auto items = scan();
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].id, "scratch:-big");
}

TEST(DuOutput, ReadsSizesLineByLine) {
  // Each line is KiB, a tab, then the path, with KiB times 1024 giving bytes: 12 becomes 12288.
  // Leading spaces and a plus sign are accepted, while words, negatives, blanks, missing tabs,
  // decimals, a bare plus and overflowing numbers give no entry.
  const std::pair<std::string, Disk::Sizes> cases[] = {
      {"  12\t/path\n", {{"/path", 12'288}}},
      {"+3\t/a b\t c \n", {{"/a b\t c ", 3'072}}},  // the path is the whole rest, untrimmed
      {"4\t/x\n\n5\t/x", {{"/x", 5'120}}},          // a later line wins
      {"0\t/zero\n", {{"/zero", 0}}},
      {"twelve\t/p\n-1\t/n\n \t/e\n7 /no-tab\n1.5\t/f\n+\t/plus\n", {}},
      {"99999999999999999999\t/huge\n", {}},
  };
  for (const auto& [output, expected] : cases) {
    Disk::Sizes sizes;
    Disk::readDuOutput(output, sizes);
    EXPECT_EQ(sizes, expected) << output;
  }
}

TEST(DuMeasure, RunsOncePerTwoHundredPaths) {
  std::vector<std::string> paths;
  for (int i = 0; i < 450; ++i) paths.push_back("/s/" + std::to_string(i));
  std::vector<std::size_t> batches;
  // Each fake run sizes only the last path of its batch, so the result shows exactly one entry per
  // run.
  const auto sizes = Disk::measure(paths, [&](const std::vector<std::string>& arguments) {
    EXPECT_EQ(arguments[0], "-sk");
    EXPECT_EQ(arguments[1], "--");
    batches.push_back(arguments.size() - 2);
    return "1\t" + arguments.back() + "\n";
  });
  // 450 paths split into 200, 200 and the remaining 50.
  EXPECT_EQ(batches, (std::vector<std::size_t>{200, 200, 50}));
  EXPECT_EQ(sizes, (Disk::Sizes{{"/s/199", 1024}, {"/s/399", 1024}, {"/s/449", 1024}}));
  // No paths means du is never asked, so the "/x" answer cannot appear.
  EXPECT_TRUE(Disk::measure({}, [](const std::vector<std::string>&) { return std::string("1\t/x"); }).empty());
}

TEST(DuMeasure, RealDuSizesFoldersAndSkipsMissingOnes) {
  if (!fs::exists("/usr/bin/du")) GTEST_SKIP() << "du is not installed";
  TempFolder tmp;
  writeFile(tmp / "a/data", std::string(64 * 1024, 'x'));
  fs::create_directories(tmp / "-dash");
  // The dash-leading folder checks that "--" stops du from reading a path as an option, and the
  // missing folder must simply be absent from the result.
  const auto sizes = Disk::measure({tmp / "a", tmp / "-dash", tmp / "missing"});
  ASSERT_TRUE(sizes.count(tmp / "a"));
  EXPECT_GE(sizes.at(tmp / "a"), 64u * 1024);
  // -sk reports whole KiB, so every size is a multiple of 1024.
  EXPECT_EQ(sizes.at(tmp / "a") % 1024, 0u);
  EXPECT_TRUE(sizes.count(tmp / "-dash"));
  EXPECT_FALSE(sizes.count(tmp / "missing"));
}

}  // namespace
