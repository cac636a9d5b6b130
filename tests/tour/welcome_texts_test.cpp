/*
 * Checks the words of the tour's pages as plain functions. welcomePageWords gives each page's
 * title and text, puts the scan interval into the last page, and changes only the first page to
 * match where the tray sits. rightNowLine builds the live scan summary, and idleSwitchLabel writes
 * an idle limit given in minutes as hours and minutes.
 */
#include "tour/welcome_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(WelcomeTexts, PagesInOrderWithTheLastNamingTheInterval) {
  struct Row {
    int page;
    const char* title;
    const char* textStart;
  };
  // Pages 7 and -1 are out of range and get the last page's words, as page 4 does.
  const Row rows[] = {
      {0, "tavlin lives in your system tray", "After this tour, there is no taskbar entry and no window to look for."},
      {1, "It finds what closed sessions left running", "Dev servers, watchers, emulators and browsers"},
      {2, "It watches the sessions that are still open", "Every open session, working or idle"},
      {3, "It shows what they left on disk", "Worktrees made for agents"},
      {4, "You are set", "tavlin looks again every 300 seconds, and reads only what is already on your computer."},
      {7, "You are set", "tavlin looks again every 300 seconds"},
      {-1, "You are set", "tavlin looks again every 300 seconds"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.page);
    const PageWords words = welcomePageWords(row.page, 300);
    EXPECT_EQ(words.title, row.title);
    // rfind at position 0 succeeds only when the text begins with textStart.
    EXPECT_EQ(words.text.rfind(row.textStart, 0), 0u) << words.text;
    // The original platform's words are replaced on this one.
    for (const char* word : {"Mac", "Dock", "menu bar"}) EXPECT_EQ(words.text.find(word), std::string::npos) << word;
  }
  // With a 30-second interval the second page speaks of "a session's worth", and the last page's
  // whole text is fixed with 30 written in.
  EXPECT_NE(welcomePageWords(1, 30).text.find("a session's worth"), std::string::npos);
  EXPECT_EQ(welcomePageWords(4, 30).text,
            "tavlin looks again every 30 seconds, and reads only what is already on your computer. Nothing leaves it.");
}

TEST(WelcomeTexts, TheFirstPageSaysWhereTavlinLivesOnThisDesktop) {
  struct Row {
    TrayPlace place;
    const char* title;
    const char* says;
  };
  // The three tray places all share the tray title and differ only in where they say the doll
  // sits. With no tray, the page talks about the window.
  const Row rows[] = {
      {TrayPlace::top, "tavlin lives in your system tray", "The doll sits at the top of your screen."},
      {TrayPlace::bottom, "tavlin lives in your system tray", "The doll sits at the bottom of your screen."},
      {TrayPlace::unknown, "tavlin lives in your system tray", "The doll sits in your system tray."},
      {TrayPlace::none, "tavlin lives in a window", "Closing the window ends tavlin."},
  };
  for (const Row& row : rows) {
    const PageWords words = welcomePageWords(0, 30, row.place);
    EXPECT_EQ(words.title, row.title);
    EXPECT_NE(words.text.find(row.says), std::string::npos) << words.text;
  }
  EXPECT_EQ(welcomePageWords(0, 30, TrayPlace::none).text.find("no window"), std::string::npos);
  // Pages other than the first give the same words whatever the tray place.
  EXPECT_EQ(welcomePageWords(2, 30, TrayPlace::none), welcomePageWords(2, 30));
}

TEST(WelcomeTexts, LiveLineFollowsTheLastScan) {
  struct Row {
    bool scanned;
    std::int64_t leftovers;
    std::uint64_t memory;
    const char* line;
  };
  // Before any scan the line says it is still looking, whatever the counts. After a scan, zero
  // leftovers says nothing is running, and one leftover takes the singular. The memory is in
  // bytes, so 5 << 20 is written as 5 MB.
  const Row rows[] = {
      {false, 3, 1 << 20, "Looking at this computer\u2026"},
      {true, 0, 0, "On this computer right now: nothing left running."},
      {true, 1, 5 << 20, "On this computer right now: 1 leftover process holding 5 MB."},
      {true, 2, 10 << 20, "On this computer right now: 2 leftover processes holding 10 MB."},
  };
  for (const Row& row : rows) EXPECT_EQ(rightNowLine(row.scanned, row.leftovers, row.memory), row.line);
}

TEST(WelcomeTexts, IdleSwitchNamesTheLimit) {
  // 90 minutes becomes "1 h 30 min", while 120 becomes "2 h" with no minutes part.
  EXPECT_EQ(idleSwitchLabel(90), "End sessions idle for more than 1 h 30 min automatically");
  EXPECT_EQ(idleSwitchLabel(120), "End sessions idle for more than 2 h automatically");
}

}  // namespace
