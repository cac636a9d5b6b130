#include "discovery/scanner.h"

#include "common/path_text.h"
#include "fakes/fake_transcripts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

Proc leftover(std::int32_t pid, const std::string& session, std::int64_t age,
              const std::optional<std::string>& worktreeRoot = std::nullopt) {
  Proc proc;
  proc.pid = pid;
  proc.sessionID = session;
  proc.age = age;
  proc.command = "node server.js";
  if (worktreeRoot) {
    Worktree worktree;
    worktree.root = *worktreeRoot;
    worktree.name = lastPathComponent(*worktreeRoot);
    proc.worktree = worktree;
  }
  return proc;
}

// Answers every session with a project named after it and remembers what each look asked.
struct Grouping {
  FakeTranscripts transcripts;
  const std::vector<std::vector<std::string>>& asked = transcripts.asked;

  Grouping() {
    transcripts.answer = [](const std::string& sessionID) {
      return SessionInfo::Info{"project of " + sessionID, "title of " + sessionID};
    };
  }

  std::vector<SessionGroup> group(const std::vector<Proc>& procs) { return Scanner::group(procs, transcripts); }
};

std::vector<std::string> ids(const std::vector<SessionGroup>& groups) {
  std::vector<std::string> result;
  for (const SessionGroup& group : groups) result.push_back(group.id);
  return result;
}

std::vector<std::int32_t> pids(const SessionGroup& group) {
  std::vector<std::int32_t> result;
  for (const Proc& proc : group.procs) result.push_back(proc.pid);
  return result;
}

TEST(ScannerGroup, EmptyInputGivesNoGroupsAndAsksNothing) {
  Grouping grouping;
  EXPECT_TRUE(grouping.group({}).empty());
  EXPECT_TRUE(grouping.asked.empty());
}

TEST(ScannerGroup, OneGroupPerSessionAndWorktreeWithItsLookup) {
  Grouping grouping;
  auto groups = grouping.group({leftover(1, "s1", 10), leftover(2, "s1", 20, "/repo/.wt/fix"),
                                leftover(3, "s1", 30), leftover(4, "s2", 5, "/repo/.wt/fix")});
  ASSERT_EQ(ids(groups), (std::vector<std::string>{"s1\n", "s1\n/repo/.wt/fix", "s2\n/repo/.wt/fix"}));

  EXPECT_EQ(groups[0].sessionID, "s1");
  EXPECT_FALSE(groups[0].worktree);
  EXPECT_EQ(pids(groups[0]), (std::vector<std::int32_t>{3, 1}));
  ASSERT_TRUE(groups[1].worktree);
  EXPECT_EQ(groups[1].worktree->root, "/repo/.wt/fix");
  EXPECT_EQ(groups[0].project, "project of s1");  // both of s1's groups
  EXPECT_EQ(groups[1].project, "project of s1");
  EXPECT_EQ(groups[1].title, "title of s1");
  EXPECT_EQ(groups[2].sessionID, "s2");
  EXPECT_EQ(groups[2].project, "project of s2");
  EXPECT_EQ(groups[2].title, "title of s2");

  // All sessions in one look, each once, though s1 has two groups.
  EXPECT_EQ(grouping.asked, (std::vector<std::vector<std::string>>{{"s1", "s2"}}));
}

TEST(ScannerGroup, SessionsOrderedByTheirOldestProcessOverAllWorktrees) {
  Grouping grouping;
  // Session A's oldest process lies in a worktree; its main-checkout group still leads A's groups.
  auto groups = grouping.group({
      leftover(1, "A", 100),
      leftover(2, "B", 500),
      leftover(3, "A", 9000, "/repo/.wt/zeta"),
      leftover(4, "A", 1, "/repo/.wt/alpha"),
      leftover(5, "C", 9000),
  });
  EXPECT_EQ(ids(groups), (std::vector<std::string>{"A\n", "A\n/repo/.wt/alpha", "A\n/repo/.wt/zeta",
                                                   "C\n", "B\n"}));
}

TEST(ScannerGroup, EquallyOldSessionsOrderedByTheOneThatStartedFirst) {
  struct Case {
    std::vector<Proc> procs;
    std::vector<std::string> expected;
  };
  const std::vector<Case> cases = {
      // Of equal ages the lower pid started first; leftovers without a known session sort the same.
      {{leftover(3, "b", 300), leftover(2, "no-session", 300), leftover(1, "a", 300), leftover(4, "c", 400)},
       {"c\n", "a\n", "no-session\n", "b\n"}},
      // A session's oldest process counts: of its equally old processes, the lowest pid.
      {{leftover(5, "abc", 7), leftover(2, "Abd", 7), leftover(1, "abc", 7), leftover(3, "ab", 7)},
       {"abc\n", "Abd\n", "ab\n"}},
      // A negative age counts as 0, so these two tie.
      {{leftover(1, "b", 0), leftover(2, "a", -5)}, {"b\n", "a\n"}},
  };
  for (const Case& c : cases) {
    Grouping grouping;
    EXPECT_EQ(ids(grouping.group(c.procs)), c.expected) << "first session " << c.procs.front().sessionID;
  }
}

// Ages are whole seconds: processes started within a second of each other are equally old in one
// scan and a second apart in the next, and a scan may list them in any order. The cards and their
// rows stay where they were.
TEST(ScannerGroup, TheOrderStaysOverScansThatRoundAgesEitherWay) {
  struct Started {
    std::int32_t pid;
    std::string session;
    double start;  // seconds since boot
    std::optional<std::string> worktree;
  };
  const std::vector<Started> started = {
      {100, "zz", 1000.1, std::nullopt}, {101, "aa", 1000.6, std::nullopt},  {102, "aa", 1000.6, "/two/wt"},
      {103, "zz", 1000.9, "/one/wt"},    {104, "zz", 1000.9, "/two/wt"},     {105, "mm", 1000.6, std::nullopt},
      {106, "zz", 1000.1, std::nullopt}, {107, "aa", 1001.0, "/one/wt"},
  };
  std::optional<std::vector<std::string>> first;
  std::vector<std::vector<std::int32_t>> firstPids;
  for (const double now : {1500.0, 1500.2, 1500.45, 1500.7, 1500.95}) {
    for (const bool reversed : {false, true}) {
      std::vector<Proc> procs;
      for (const Started& s : started)
        procs.push_back(leftover(s.pid, s.session, static_cast<std::int64_t>(now - s.start), s.worktree));
      if (reversed) std::reverse(procs.begin(), procs.end());
      Grouping grouping;
      const std::vector<SessionGroup> groups = grouping.group(procs);
      std::vector<std::vector<std::int32_t>> groupPids;
      for (const SessionGroup& group : groups) groupPids.push_back(pids(group));
      if (!first) {
        first = ids(groups);
        firstPids = groupPids;
      }
      EXPECT_EQ(ids(groups), *first) << now << (reversed ? " reversed" : "");
      EXPECT_EQ(groupPids, firstPids) << now << (reversed ? " reversed" : "");
    }
  }
  EXPECT_EQ(*first, (std::vector<std::string>{"zz\n", "zz\n/one/wt", "zz\n/two/wt", "aa\n", "aa\n/one/wt",
                                              "aa\n/two/wt", "mm\n"}));
}

TEST(ScannerGroup, ProcessesOldestFirstAndOfEqualAgesTheLowerPid) {
  std::vector<Proc> procs = {leftover(1, "s", 5), leftover(2, "s", 9), leftover(3, "s", 5), leftover(4, "s", 9),
                             leftover(5, "s", 7)};
  for (const bool reversed : {false, true}) {
    if (reversed) std::reverse(procs.begin(), procs.end());
    Grouping grouping;
    auto groups = grouping.group(procs);
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(pids(groups[0]), (std::vector<std::int32_t>{2, 4, 5, 1, 3}));
  }
}

TEST(ScannerGroup, WorktreesWithEqualNamesOrderedByTheirFolder) {
  Grouping grouping;
  auto groups = grouping.group({leftover(1, "s", 10, "/two/wt"), leftover(2, "s", 50, "/one/wt"),
                                leftover(3, "s", 20, "/two/wt"), leftover(4, "s", 5, "/one/a")});
  EXPECT_EQ(ids(groups), (std::vector<std::string>{"s\n/one/a", "s\n/one/wt", "s\n/two/wt"}));
  EXPECT_EQ(pids(groups[2]), (std::vector<std::int32_t>{3, 1}));
}

}  // namespace
