/*
 * Checks the plain functions that turn a DiskItem and the scan state into the Disk tab's words and
 * choices: button labels and confirmations, summary title and detail, size texts and section
 * totals, the reread age rule, and which action and under-line a row shows. Each function is
 * called directly with items built by makeItem or item, so no store or widget is involved.
 */
#include "panel/disk_look.h"

#include <gtest/gtest.h>

#include "support/store_harness.h"

namespace {

// 2^30 bytes. GiB * 3 / 2 is shown as "1.5 GB", so the texts divide by 1024^3.
constexpr std::uint64_t GiB = 1024ull * 1024 * 1024;

// Builds an item of the given kind with the fixed id "id", then overwrites its state, which is
// removable unless a state is given.
DiskItem item(DiskItem::Kind kind, DiskItem::State state = DiskItem::State::removable()) {
  DiskItem made = makeItem("id", kind, 1);
  made.state = std::move(state);
  return made;
}

}  // namespace

TEST(DiskLook, LabelsByKindAndState) {
  DiskItem noted = item(DiskItem::Kind::cache);
  // A note, when set, replaces the kind's default confirmation. The labels stay the same.
  noted.note = "npm fetches them again.";
  const struct {
    DiskItem item;
    DiskLabels labels;
  } cases[] = {
      {item(DiskItem::Kind::worktree), {"Remove", "Remove it", "The folder is deleted. Its branch and its commits stay."}},
      {item(DiskItem::Kind::worktree, DiskItem::State::uncommitted()),
       {"Trash", "Move to Trash",
        "The folder goes to the Trash with everything in it. Its branch and its commits stay."}},
      {item(DiskItem::Kind::scratch),
       {"Delete", "Delete them", "Deleted for good. The conversations themselves are kept elsewhere and stay."}},
      {item(DiskItem::Kind::cache), {"Clear", "Clear it", "Deleted for good."}},
      {noted, {"Clear", "Clear it", "npm fetches them again."}},
  };
  // DiskLabels are compared whole, so the short label, the confirm label and the confirmation must
  // all match.
  for (const auto& c : cases) EXPECT_EQ(diskLabels(c.item), c.labels);
}

TEST(DiskLook, SummaryTitleAndDetail) {
  const struct {
    bool empty;
    std::uint64_t removable;
    bool scanning;
    const char* title;
  } cases[] = {
      {true, 0, true, "Looking\u2026"},           {true, 0, false, "Nothing to clean up"},
      {false, GiB * 3 / 2, true, "At least 1.5 GB can be freed"}, {false, GiB * 3 / 2, false, "1.5 GB can be freed"},
      {false, 0, true, "Measuring\u2026"},        {false, 0, false, "Nothing to clean up"},
  };
  // Empty and scanning gives "Looking…". Items with nothing measured yet give "Measuring…". While
  // scanning, a known amount is only a lower bound, hence "At least". Once the scan ends, zero
  // gives "Nothing to clean up".
  for (const auto& c : cases) EXPECT_EQ(diskSummaryTitle(c.empty, c.removable, c.scanning), c.title);
  EXPECT_EQ(diskSummaryDetail(0), "Nothing is removed without a click.");
  // A freed total of zero leaves out the "Freed … so far." part.
  EXPECT_EQ(diskSummaryDetail(GiB), "Freed 1.0 GB so far. Nothing is removed without a click.");
}

TEST(DiskLook, SizesAndTotals) {
  EXPECT_EQ(diskSizeText(std::nullopt), "\u2026");
  // The threshold counts as large from exactly kLargeDiskItemBytes. An unknown size never counts
  // as large.
  EXPECT_FALSE(diskItemLarge(kLargeDiskItemBytes - 1));
  EXPECT_TRUE(diskItemLarge(kLargeDiskItemBytes));
  EXPECT_FALSE(diskItemLarge(std::nullopt));
  const DiskItem a = makeItem("a", DiskItem::Kind::worktree), b = makeItem("b", DiskItem::Kind::worktree, 5 * 1024 * 1024);
  // a is made without a size. A section of only unmeasured items totals "…", while beside b's 5
  // MiB it adds nothing: "5 MB".
  EXPECT_EQ(diskSectionTotal({a}), "\u2026");
  EXPECT_EQ(diskSectionTotal({a, b}), "5 MB");
}

TEST(DiskLook, RereadOnlyWhenOlderThanTenMinutes) {
  // A fixed point far from the epoch, so subtracting seconds stays well in range.
  const TimeStamp now = TimeStamp(std::chrono::hours(500000));
  EXPECT_TRUE(diskNeedsReread(std::nullopt, now));
  // Exactly 600 s old is still fresh; 601 s needs a reread. A list never read always does.
  EXPECT_FALSE(diskNeedsReread(now - std::chrono::seconds(600), now));
  EXPECT_TRUE(diskNeedsReread(now - std::chrono::seconds(601), now));
}

TEST(DiskLook, ActionAndTheLineUnderTheRow) {
  const DiskItem busy = item(DiskItem::Kind::worktree, DiskItem::State::busy("Locked in git"));
  const DiskItem uncommitted = item(DiskItem::Kind::worktree, DiskItem::State::uncommitted());
  // With the first flag set, the spinner wins even for a busy item. Otherwise, with the second
  // flag set, a busy item shows the lock and an uncommitted one the confirm step; with neither
  // flag, the plain button.
  EXPECT_EQ(diskAction(busy, true, false), DiskAction::spinner);
  EXPECT_EQ(diskAction(busy, false, true), DiskAction::lock);
  EXPECT_EQ(diskAction(uncommitted, false, true), DiskAction::confirm);
  EXPECT_EQ(diskAction(uncommitted, false, false), DiskAction::button);

  const std::optional<std::string> failed = "Permission denied";
  // A failure text wins in red over every state. A busy reason gains a full stop. An uncommitted
  // item shows its confirmation in Primary when the third flag is set and the orange warning when
  // it is not.
  EXPECT_EQ(diskUnderLine(busy, failed, true), (UnderLine{"Permission denied", Hue::Red}));
  EXPECT_EQ(diskUnderLine(busy, std::nullopt, true), (UnderLine{"Locked in git.", Hue::Secondary}));
  EXPECT_EQ(diskUnderLine(uncommitted, std::nullopt, true),
            (UnderLine{diskLabels(uncommitted).confirmation, Hue::Primary}));
  EXPECT_EQ(diskUnderLine(uncommitted, std::nullopt, false),
            (UnderLine{"Has changes that were never committed.", Hue::Orange}));
  // A removable cache with nothing to say gives no line at all.
  EXPECT_EQ(diskUnderLine(item(DiskItem::Kind::cache), std::nullopt, false), std::nullopt);
}
