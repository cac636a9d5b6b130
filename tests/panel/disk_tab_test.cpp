// The Disk tab over a store in a fixed state: reading the disk again when shown, the two-click
// removal, failures on their own row, and confirmations that survive a streaming scan.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include "controls/pill_button.h"
#include "controls/spinner.h"
#include "controls/symbol_view.h"
#include "controls/text_view.h"
#include "panel/disk_row.h"
#include "panel/disk_view.h"
#include "panel/tab_pages.h"
#include "panel_world.h"
#include "support/sizes.h"

namespace {

// Three items: wt-a, an uncommitted worktree, wt-b, a clean worktree, and the npm cache. Their
// sizes are 300, 200 and 150 MiB, keyed by made-up paths, so removable space totals 650 MB and the
// worktree section 500 MB.
class DiskTab : public testing::Test {
 protected:
  void SetUp() override {
    DiskItem uncommitted = makeItem("wt-a", DiskItem::Kind::worktree);
    uncommitted.state = DiskItem::State::uncommitted();
    world.harness.worktrees = {uncommitted, makeItem("wt-b", DiskItem::Kind::worktree)};
    world.harness.caches = {makeItem("npm", DiskItem::Kind::cache)};
    world.harness.sizes = {{"/made-up/wt-a", 300 * kMiB}, {"/made-up/wt-b", 200 * kMiB}, {"/made-up/npm", 150 * kMiB}};
    world.start();
  }
  DiskView& open() {
    // reset deletes any earlier page, so each call is a fresh opening of the tab. The cast relies
    // on makeDiskTab returning a DiskView.
    page.reset(makeDiskTab(world.bridge(), nullptr));
    layOutPage(*page);
    return static_cast<DiskView&>(*page);
  }
  // Opens the tab, which reads the disk for the first time, and lets that scan finish.
  DiskView& openRead() {
    DiskView& view = open();
    world.settle();
    return view;
  }

  PanelWorld world;
  std::unique_ptr<QWidget> page;
};

TEST_F(DiskTab, ComingOnScreenReadsTheDiskOnlyWhenTheListIsOld) {
  DiskView& view = open();
  EXPECT_TRUE(world.store().diskScanning());  // never read
  // Delivers the scanning state, so the spinner shows before the read ends.
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(view.spinner()->isHidden());
  world.settle();
  // One disk read so far.
  EXPECT_EQ(world.harness.contexts, 1);
  EXPECT_TRUE(view.spinner()->isHidden());

  // Each pass moves the clock and then opens a fresh page, so the list is first 600 s old and then
  // 601 s old.
  for (const int seconds : {600, 1}) {
    world.harness.time.advance(std::chrono::seconds(seconds));
    open();
    world.settle();
  }
  EXPECT_EQ(world.harness.contexts, 2);  // 600 s was not enough, 601 s was
}

TEST_F(DiskTab, RowsShowTheirKindAndStateAndWaitForASize) {
  DiskView& view = open();
  // Listed but not yet measured: sizes read "…" and the buttons wait.
  world.harness.executor.runDetached();
  QCoreApplication::sendPostedEvents();
  ASSERT_NE(view.row("wt-a"), nullptr);
  EXPECT_EQ(view.row("wt-a")->sizeView()->text().toStdString(), "\u2026");
  // With no size yet, the row's button stays disabled.
  EXPECT_FALSE(view.row("wt-a")->firstButton()->isEnabled());
  EXPECT_EQ(view.summaryTitle()->text().toStdString(), "Measuring\u2026");
  EXPECT_EQ(view.sectionTotal(DiskItem::Kind::worktree)->text().toStdString(), "\u2026");
  // Lets the measuring finish, so sizes and labels settle.
  world.settle();

  DiskRow& changed = *view.row("wt-a");
  EXPECT_TRUE(changed.firstButton()->isEnabled());
  EXPECT_EQ(changed.firstButton()->text(), "Trash");
  EXPECT_EQ(changed.underLine()->text().toStdString(), "Has changes that were never committed.");
  EXPECT_EQ(changed.underLine()->hue(), Hue::Orange);
  EXPECT_EQ(view.row("wt-b")->firstButton()->text(), "Remove");
  // A removable worktree with nothing to warn of hides its under-line.
  EXPECT_TRUE(view.row("wt-b")->underLine()->isHidden());
  EXPECT_EQ(view.row("npm")->firstButton()->text(), "Clear");
  EXPECT_EQ(view.sectionTotal(DiskItem::Kind::worktree)->text().toStdString(), "500 MB");
  // There are no scratch items, so that section hides.
  EXPECT_TRUE(view.section(DiskItem::Kind::scratch)->isHidden());
  // 300 + 200 + 150 MiB = 650 MB.
  EXPECT_EQ(view.summaryTitle()->text().toStdString(), "650 MB can be freed");
}

TEST_F(DiskTab, RemovalTakesTwoClicks) {
  DiskView& view = openRead();
  DiskRow& changed = *view.row("wt-a");
  click(*changed.firstButton());
  EXPECT_TRUE(changed.confirming());
  EXPECT_EQ(changed.confirmButton()->text(), "Move to Trash");
  // Asking turns the under-line into the confirmation in Primary.
  EXPECT_EQ(changed.underLine()->hue(), Hue::Primary);
  click(*changed.cancelButton());
  EXPECT_FALSE(changed.confirming());
  // Cancel removes nothing.
  EXPECT_TRUE(world.harness.removed.empty());

  click(*changed.firstButton());
  click(*changed.confirmButton());
  EXPECT_FALSE(changed.confirming());
  QCoreApplication::sendPostedEvents();
  // Once confirmed, the row shows a spinner while the removal runs.
  EXPECT_EQ(changed.action(), DiskAction::spinner);
  world.settle();
  EXPECT_EQ(world.harness.removed, std::vector<std::string>{"wt-a"});
  // A successful removal drops the row from the view.
  EXPECT_EQ(view.row("wt-a"), nullptr);
}

TEST_F(DiskTab, AFailureShowsOnlyUnderItsOwnRow) {
  DiskView& view = openRead();
  // Every removal in this test fails with this text.
  world.harness.removal = [](const DiskItem&) -> std::optional<std::string> { return "Permission denied"; };
  click(*view.row("npm")->firstButton());  // another row asks meanwhile
  click(*view.row("wt-b")->firstButton());
  click(*view.row("wt-b")->confirmButton());
  world.settle();
  EXPECT_EQ(view.row("wt-b")->underLine()->text().toStdString(), "Permission denied");
  EXPECT_EQ(view.row("wt-b")->underLine()->hue(), Hue::Red);
  // The failure on wt-b leaves npm's open question and wt-a's orange warning as they were.
  EXPECT_TRUE(view.row("npm")->confirming());
  EXPECT_EQ(view.row("npm")->underLine()->text().toStdString(), "Deleted for good.");
  EXPECT_EQ(view.row("wt-a")->underLine()->hue(), Hue::Orange);
}

// A refusal is no removal: the row stays, even when its folder measures nothing now, and shows
// the lock that the removal found instead of a button.
TEST_F(DiskTab, ARefusedRemovalKeepsItsRowWithWhatItFound) {
  DiskView& view = openRead();
  world.harness.sizes["/made-up/wt-b"] = 0;  // its mount stopped answering
  world.harness.removal = [](const DiskItem&) -> std::optional<std::string> {
    return "It changed since the list was made. Nothing was removed.";
  };
  // The state that the refused removal reports the item has now.
  world.harness.changedTo = DiskItem::State::busy("Its files could not be read in time");
  click(*view.row("wt-b")->firstButton());
  click(*view.row("wt-b")->confirmButton());
  world.settle();
  DiskRow* row = view.row("wt-b");
  ASSERT_NE(row, nullptr);
  // The item is now busy, so the lock takes the button's place.
  EXPECT_EQ(row->action(), DiskAction::lock);
  EXPECT_EQ(row->underLine()->text().toStdString(), "It changed since the list was made. Nothing was removed.");
  EXPECT_EQ(row->underLine()->hue(), Hue::Red);
  picture(view, "disk-refused");
}

TEST_F(DiskTab, AConfirmationSurvivesAStreamingScan) {
  DiskView& view = openRead();
  QPointer<DiskRow> row = view.row("wt-b");
  click(*row->firstButton());
  world.store().refreshDisk();
  // Runs the scan's detached work one piece at a time. After each piece, the same row object must
  // still exist and still be asking.
  while (!world.harness.executor.detached().empty()) {
    world.harness.executor.runDetached();
    QCoreApplication::sendPostedEvents();
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->confirming());
  }
  // The row was updated in place, not rebuilt.
  EXPECT_EQ(view.row("wt-b"), row.data());
}

TEST_F(DiskTab, AConfirmationEndsWhenItsItemTurnsBusy) {
  DiskView& view = openRead();
  click(*view.row("wt-b")->firstButton());
  // worktrees[1] is wt-b.
  world.harness.worktrees[1].state = DiskItem::State::busy("Locked in git");
  world.store().refreshDisk();
  world.settle();
  DiskRow& busy = *view.row("wt-b");
  // Turning busy ends the question and shows the lock, with the reason as tooltip and, with a full
  // stop, as under-line.
  EXPECT_FALSE(busy.confirming());
  EXPECT_EQ(busy.action(), DiskAction::lock);
  EXPECT_EQ(busy.lock()->toolTip().toStdString(), "Locked in git");
  EXPECT_EQ(busy.underLine()->text().toStdString(), "Locked in git.");

  // Free again, it offers its first button, not the old question.
  world.harness.worktrees[1].state = DiskItem::State::removable();
  world.store().refreshDisk();
  world.settle();
  // The old question does not come back; the plain button shows.
  EXPECT_EQ(busy.action(), DiskAction::button);
}

TEST_F(DiskTab, FreedSpaceTurnsTheSummaryGreen) {
  DiskView& view = openRead();
  click(*view.row("wt-b")->firstButton());
  click(*view.row("wt-b")->confirmButton());
  world.settle();
  // Removing wt-b freed 200 MiB, and the detail turns green.
  EXPECT_EQ(view.summaryDetail()->text().toStdString(), "Freed 200 MB so far. Nothing is removed without a click.");
  EXPECT_EQ(view.summaryDetail()->hue(), Hue::Green);
}

}  // namespace
