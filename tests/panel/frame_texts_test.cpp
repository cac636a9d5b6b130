// The frame's texts: singular and plural counts, the middle-dot separator, sessions counted once.
#include "panel/frame_texts.h"

#include <gtest/gtest.h>

#include "app/store.h"

namespace {

TEST(FrameTexts, SummaryCountsProcessesAndClosedSessions) {
  // Nothing left gives the short form.
  EXPECT_EQ(summaryText(0, 0, 0), "All clean");
  EXPECT_EQ(summaryText(1, 1, 4u << 20), "1 leftover process from 1 closed session  \u00b7  4 MB");
  EXPECT_EQ(summaryText(3, 1, 412ull << 20), "3 leftover processes from 1 closed session  \u00b7  412 MB");
  // A size of zero shows as an en dash, not "0 MB".
  EXPECT_EQ(summaryText(5, 2, 0), "5 leftover processes from 2 closed sessions  \u00b7  \u2013");

  // One session whose leftovers lie in two worktrees counts once.
  const std::vector<SessionGroup> groups{{"a\n", "a", "shop", {}, {}, {}},
                                         {"a\n/w", "a", "shop", {}, Worktree{}, {}},
                                         {"b\n", "b", "blog", {}, {}, {}}};
  EXPECT_EQ(closedSessions(groups), 2);
  // No groups gives zero.
  EXPECT_EQ(closedSessions({}), 0);
}

TEST(FrameTexts, FooterTexts) {
  struct Case {
    std::string text, expected;
  };
  for (const Case& c : {
           // Sizes under a GiB show whole MB; from a GiB on, one decimal: 3 << 30 reads "3.0 GB".
           // relativeTime clamps negatives to 0 and keeps at most the two largest units, dropping
           // a zero second unit: 3600 reads "1 hr", 3 days and 59 s reads "3 days", and 3 hr 1 min
           // 5 s loses its seconds.
           Case{freedText(398ull << 20, 1), "Freed 398 MB  \u00b7  1 process killed"},
           Case{freedText(3ull << 30, 4), "Freed 3.0 GB  \u00b7  4 processes killed"},
           Case{killAllHelp(0), "Kills every leftover process"},
           Case{killAllHelp(1), "1 protected process is skipped"},
           Case{killAllHelp(2), "2 protected processes are skipped"},
           Case{killQuestion(1, 4u << 20), "Kill 1 process and free 4 MB?"},
           Case{killQuestion(3, 0), "Kill 3 processes and free \u2013?"},
           Case{updateTitle("9.9.9"), "tavlin 9.9.9 is ready"},
           Case{updatedText(0), "Updated 0 sec ago"},
           Case{relativeTime(-4), "0 sec"},
           Case{relativeTime(59), "59 sec"},
           Case{relativeTime(60), "1 min"},
           Case{relativeTime(125), "2 min, 5 sec"},
           Case{relativeTime(3600), "1 hr"},
           Case{relativeTime(3 * 3600 + 65), "3 hr, 1 min"},
           Case{relativeTime(86400 + 7200), "1 day, 2 hr"},
           Case{relativeTime(3 * 86400 + 59), "3 days"},
       })
    EXPECT_EQ(c.text, c.expected);
}

}  // namespace
