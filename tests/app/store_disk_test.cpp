// The disk scan, its order of display and its saved list, and the removal of items.
#include "common/json.h"
#include "support/store_harness.h"
#include "support/sizes.h"

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using Kind = DiskItem::Kind;

std::optional<std::uint64_t> sizeOf(const Store& store, const std::string& id) {
  for (const DiskItem& item : store.disk())
    if (item.id == id) return item.bytes;
  return std::nullopt;
}

// A world whose first process scan is done and whose saved disk list is the given one.
class DiskWorld : public ::testing::Test {
 protected:
  Store& start(const std::vector<DiskItem>& saved = {}) {
    if (!saved.empty()) world.defaults.set("diskItems", encodeDiskItems(saved).value());
    Store& store = world.start();
    world.executor.drain();
    return store;
  }
  void setSize(const std::string& id, std::uint64_t bytes) { world.sizes["/made-up/" + id] = bytes; }

  StoreHarness world;
};

TEST_F(DiskWorld, KnownSizesShowAtOnceAndEachResultAsItComes) {
  Store& store = start({makeItem("w1", Kind::worktree, 500), makeItem("s-old", Kind::scratch, 30),
                        makeItem("c1", Kind::cache, 120 * kMiB)});
  world.worktrees = {makeItem("w1", Kind::worktree), makeItem("w2", Kind::worktree)};
  world.caches = {makeItem("c1", Kind::cache)};
  world.scratch = {makeItem("s-new", Kind::scratch, 40)};
  setSize("w1", 600);
  setSize("w2", 100);
  setSize("c1", 90 * kMiB);

  store.refreshDisk();
  EXPECT_TRUE(store.diskScanning());
  world.executor.runDetached(0);  // the listing
  EXPECT_EQ(idsOf(store.disk()), (std::vector<std::string>{"w1", "w2", "s-old", "c1"}));
  EXPECT_EQ(sizeOf(store, "w1"), 500u);
  EXPECT_EQ(sizeOf(store, "w2"), std::nullopt);
  EXPECT_EQ(idsOf(store.diskListed(Kind::cache)), std::vector<std::string>{"c1"});

  // Children queued: the scratch search, then w1, w2 and c1.
  ASSERT_EQ(world.executor.detached().size(), 4u);
  world.executor.runDetached(3);
  EXPECT_EQ(sizeOf(store, "c1"), 90 * kMiB);
  EXPECT_TRUE(store.diskListed(Kind::cache).empty()) << "under 100 kMiB the section leaves it out";
  world.executor.runDetached(0);
  EXPECT_EQ(idsOf(store.disk()), (std::vector<std::string>{"w1", "w2", "s-new", "c1"}));
  EXPECT_FALSE(store.diskRead());

  world.executor.drain();
  EXPECT_FALSE(store.diskScanning());
  EXPECT_EQ(store.diskRead(), world.time.now());
  EXPECT_EQ(idsOf(store.disk()), (std::vector<std::string>{"w1", "w2", "s-new", "c1"}));
  EXPECT_EQ(world.measured, (std::vector<std::string>{"/made-up/c1", "/made-up/w1", "/made-up/w2"}))
      << "every worktree and cache measured once, known sizes too";

  const std::vector<DiskItem> shown = store.disk();
  std::vector<DiskItem> saved;
  ASSERT_EQ(decodeDiskItems(*world.defaults.get("diskItems"), saved), std::nullopt);
  EXPECT_EQ(saved, shown) << "small caches included, in display order";
  world.stop();
  EXPECT_EQ(world.start().disk(), shown);
}

TEST_F(DiskWorld, AListThatCannotBeStoredExactlyRemovesTheSavedOne) {
  Store& store = start({makeItem("w-old", Kind::worktree, 500)});
  DiskItem odd = makeItem("w-odd", Kind::worktree);
  odd.paths = {"/made-up/caf\xE9"};  // a Latin-1 folder name: JSON would store U+FFFD in its place
  world.worktrees = {odd};
  store.refreshDisk();
  world.executor.drain();
  ASSERT_EQ(idsOf(store.disk()), std::vector<std::string>{"w-odd"});
  EXPECT_EQ(world.defaults.get("diskItems"), std::nullopt);
}

TEST_F(DiskWorld, DisplayOrderByKindThenSizeThenAsFound) {
  Store& store = start();
  world.worktrees = {makeItem("w-small", Kind::worktree), makeItem("w-none", Kind::worktree),
                     makeItem("w-big", Kind::worktree), makeItem("w-zero", Kind::worktree)};
  world.caches = {makeItem("c", Kind::cache)};
  world.scratch = {makeItem("s", Kind::scratch, 1)};
  setSize("w-small", 10);
  setSize("w-big", 90);
  setSize("c", 1000);
  store.refreshDisk();
  world.executor.runDetached(0);
  world.executor.runDetached(2);  // w-none measures 0 and keeps its place among the zeros
  EXPECT_EQ(idsOf(store.disk()), (std::vector<std::string>{"w-small", "w-none", "w-big", "w-zero", "c"}));
  world.executor.drain();
  EXPECT_EQ(idsOf(store.disk()), (std::vector<std::string>{"w-big", "w-small", "w-none", "w-zero", "s", "c"}));
}

TEST_F(DiskWorld, ScratchSearchReplacesThePreviousItemsEvenWithNone) {
  Store& store = start({makeItem("s-old", Kind::scratch, 30)});
  store.refreshDisk();
  world.executor.runDetached(0);
  EXPECT_EQ(idsOf(store.disk()), std::vector<std::string>{"s-old"});
  world.executor.drain();
  EXPECT_TRUE(store.disk().empty());
}

TEST_F(DiskWorld, AtMostFourMeasurementsBesideTheScratchSearch) {
  Store& store = start();
  for (const char* id : {"w0", "w1", "w2", "w3"}) world.worktrees.push_back(makeItem(id, Kind::worktree));
  world.caches = {makeItem("c4", Kind::cache), makeItem("c5", Kind::cache)};
  store.refreshDisk();
  world.executor.runDetached(0);
  auto& queue = world.executor.detached();
  ASSERT_EQ(queue.size(), 5u);
  for (const auto& task : queue) EXPECT_EQ(task.priority, Priority::utility);

  world.executor.runDetached(0);  // the scratch search starts no measurement
  EXPECT_EQ(queue.size(), 4u);
  world.executor.runDetached(2);  // w2
  EXPECT_EQ(queue.size(), 4u);
  world.executor.runDetached(3);  // the fifth, started by w2's end
  EXPECT_EQ(world.measured, (std::vector<std::string>{"/made-up/w2", "/made-up/c4"}));
  world.executor.drain();
  EXPECT_EQ(world.measured.size(), 6u);
  EXPECT_FALSE(store.diskScanning());
}

TEST_F(DiskWorld, CallsDuringAScanFoldIntoOneMoreScan) {
  Store& store = start();
  store.refreshDisk();
  store.refreshDisk();
  store.refreshDisk();
  store.refreshDisk();
  world.executor.drain();
  EXPECT_EQ(world.contexts, 2);
  EXPECT_FALSE(store.diskScanning());
}

TEST_F(DiskWorld, AnItemRemovedDuringAScanStaysAwayUntilTheNextScan) {
  Store& store = start();
  world.worktrees = {makeItem("w1", Kind::worktree), makeItem("w2", Kind::worktree)};
  setSize("w1", 10);
  store.refreshDisk();
  world.executor.runDetached(0);
  store.remove(store.disk().front());
  world.executor.runDetached(world.executor.detached().size() - 1);  // the removal
  EXPECT_EQ(idsOf(store.disk()), std::vector<std::string>{"w2"});

  setSize("w1", 10);  // the scan still measures it, and finds it again
  world.executor.drain();
  EXPECT_EQ(idsOf(store.disk()), std::vector<std::string>{"w2"});

  store.refreshDisk();
  world.executor.drain();
  EXPECT_EQ(idsOf(store.disk()), (std::vector<std::string>{"w1", "w2"}));
}

struct FreedRow {
  const char* name;
  DiskItem::State::Case state;
  std::optional<std::uint64_t> listed;
  std::uint64_t before;  // what the folders hold when the removal starts
  std::uint64_t left;
  std::optional<std::string> reason;
  std::uint64_t freed;
  std::optional<std::uint64_t> shownAfter;  // absent: the item leaves the list
};

TEST_F(DiskWorld, FreedTotalCountsWhatWentAway) {
  const std::vector<FreedRow> rows = {
      {"partly", DiskItem::State::Case::removable, 500 * kMiB, 500 * kMiB, 100 * kMiB, std::nullopt, 400 * kMiB, 100 * kMiB},
      {"stale listed size", DiskItem::State::Case::removable, 100, 500, 0, std::nullopt, 500, std::nullopt},
      {"never measured", DiskItem::State::Case::removable, std::nullopt, 300, 0, std::nullopt, 300, std::nullopt},
      {"uncommitted to the Trash", DiskItem::State::Case::uncommitted, 500, 500, 0, std::nullopt, 0, std::nullopt},
      {"failed, nothing gone", DiskItem::State::Case::removable, 500, 500, 500, "Permission denied", 0, 500},
      {"failed half-way", DiskItem::State::Case::removable, 500, 500, 200, "Permission denied", 300, 200},
      {"refused, its folders measure nothing", DiskItem::State::Case::removable, 500, 0, 0, "Locked in git", 0, 500},
      {"grew meanwhile", DiskItem::State::Case::removable, 100, 100, 150, std::nullopt, 0, 150},
  };
  for (const FreedRow& row : rows) {
    SCOPED_TRACE(row.name);
    StoreHarness fresh;
    DiskItem item = makeItem("w", Kind::worktree, row.listed);
    item.state.kind = row.state;
    fresh.defaults.set("diskItems", encodeDiskItems({item}).value());
    Store& store = fresh.start();
    fresh.executor.drain();
    fresh.sizes["/made-up/w"] = row.before;
    fresh.removal = [&](const DiskItem&) {
      fresh.sizes["/made-up/w"] = row.left;
      return row.reason;
    };

    store.remove(item);
    ASSERT_EQ(fresh.executor.detached().size(), 1u);
    EXPECT_EQ(fresh.executor.detached().front().priority, Priority::userInitiated);
    fresh.executor.drain();
    EXPECT_EQ(store.diskFreed(), row.freed);
    EXPECT_EQ(store.disk().empty(), !row.shownAfter);
    if (row.shownAfter) {
      EXPECT_EQ(sizeOf(store, "w"), row.shownAfter);
    }
    EXPECT_EQ(store.diskFailure(),
              row.reason ? std::optional(Store::DiskFailure{"w", *row.reason}) : std::nullopt);
    EXPECT_TRUE(store.removing().empty());
    EXPECT_EQ(fresh.scans, 2) << "the removal's own look is the refresh that follows";
    EXPECT_EQ(fresh.defaults.get("diskItems"), encodeDiskItems({item})) << "only a scan saves the list";
  }
}

// Until the next disk read the row shows what the removal found: a lock instead of a button.
TEST_F(DiskWorld, ARemovalThatFoundTheItemChangedShowsHowItStandsNow) {
  DiskItem item = makeItem("w", Kind::worktree, 10);
  Store& store = start({item});
  const DiskItem::State busy = DiskItem::State::busy("Its files could not be read in time");
  world.removal = [](const DiskItem&) -> std::optional<std::string> {
    return "It changed since the list was made. Nothing was removed.";
  };
  world.changedTo = busy;
  setSize("w", 0);  // on a mount that stopped answering its folder measures nothing
  store.remove(item);
  world.executor.drain();
  ASSERT_EQ(store.disk().size(), 1u);
  EXPECT_EQ(store.disk().front().state, busy);
  EXPECT_EQ(store.disk().front().bytes, 10u);
  EXPECT_EQ(store.diskFailure(),
            (Store::DiskFailure{"w", "It changed since the list was made. Nothing was removed."}));
}

// The look a removal was checked against is what the store shows next: one look, not two.
TEST_F(DiskWorld, ARemovalPublishesTheLookItTook) {
  DiskItem item = makeItem("w", Kind::worktree, 10);
  Store& store = start({item});
  EXPECT_TRUE(store.orphans().empty());
  world.procs = {makeProc(10, "closed", false)};
  const int scans = world.scans;
  const TimeStamp looked = world.time.now();
  world.removal = [&](const DiskItem&) -> std::optional<std::string> {
    world.time.advance(5s);  // "Updated" tells when the look began, not when the removal ended
    world.sizes["/made-up/w"] = 0;
    return std::nullopt;
  };
  store.remove(item);
  world.executor.drain();
  EXPECT_EQ(world.scans, scans + 1);
  EXPECT_EQ(world.contexts, 1);
  ASSERT_EQ(store.orphans().size(), 1u);
  EXPECT_EQ(pidsOf(store.orphans().front().procs), std::vector<std::int32_t>{10});
  EXPECT_EQ(store.lastScan(), looked);
  EXPECT_FALSE(store.scanning());
}

// A removal's look and a refresh's: whichever began later is shown, whichever ends first, and no
// further look is taken for it.
TEST_F(DiskWorld, ARemovalAndAScanUnderWayShowTheLookThatBeganLater) {
  for (const bool removalFirst : {true, false}) {
    SCOPED_TRACE(removalFirst);
    StoreHarness fresh;
    DiskItem item = makeItem("w", Kind::worktree, 10);
    fresh.defaults.set("diskItems", encodeDiskItems({item}).value());
    Store& store = fresh.start();
    fresh.executor.drain();
    store.remove(item);
    store.refresh();
    ASSERT_EQ(fresh.executor.detached().size(), 2u);
    fresh.executor.runDetached(removalFirst ? 0 : 1);
    fresh.procs = {makeProc(10, "closed", false)};  // seen only by the look that begins later
    fresh.executor.drain();
    EXPECT_EQ(store.orphanCount(), 1);
    EXPECT_EQ(fresh.scans, 3) << "start, removal, the scan under way";
    EXPECT_FALSE(store.scanning());
  }
}

// A refresh that ends while a removal works shows a later look than the removal's: the removal's
// is not shown after it, and "Updated" keeps the time of the look shown.
TEST_F(DiskWorld, ARemovalsLookIsNotShownOverALaterOne) {
  DiskItem item = makeItem("w", Kind::worktree, 10);
  world.procs = {makeProc(10, "closed", false)};
  Store& store = start({item});
  ASSERT_EQ(store.orphanCount(), 1);
  TimeStamp refreshed;
  world.removal = [&](const DiskItem&) -> std::optional<std::string> {
    world.procs.clear();  // the leftover ends while the removal works
    world.time.advance(1s);
    refreshed = world.time.now();
    store.refresh();
    world.executor.runDetached(0);
    world.time.advance(4s);
    world.sizes["/made-up/w"] = 0;
    return std::nullopt;
  };
  store.remove(item);
  world.executor.drain();
  EXPECT_EQ(store.orphanCount(), 0);
  EXPECT_EQ(store.lastScan(), refreshed);
}

// A leftover killed while a removal works stays gone when the removal ends, even before the
// kill's own refresh has looked.
TEST_F(DiskWorld, ALeftoverKilledDuringARemovalDoesNotComeBack) {
  DiskItem item = makeItem("w", Kind::worktree, 10);
  world.procs = {makeProc(10, "closed", false)};
  Store& store = start({item});
  world.removal = [&](const DiskItem&) -> std::optional<std::string> {
    store.kill(store.killableOrphans());
    world.executor.runDetached(0);  // the kill; its refresh waits
    return std::nullopt;
  };
  store.remove(item);
  world.executor.runDetached(0);
  EXPECT_EQ(world.signalled, (std::vector<std::vector<std::int32_t>>{{10}}));
  EXPECT_EQ(store.orphanCount(), 0);
  world.executor.drain();
  EXPECT_EQ(store.orphanCount(), 0);
}

// A session resumed while a removal works is not ended on the word of the removal's older look.
TEST_F(DiskWorld, ASessionResumedDuringARemovalIsNotEnded) {
  DiskItem item = makeItem("w", Kind::worktree, 10);
  world.running = {makeSession(1, "a", std::nullopt, world.time.now())};
  world.defaults.set("endsIdleSessions", true);
  Store& store = start({item});
  world.running = {makeSession(1, "a", 7200, world.time.now())};  // idle for two hours
  world.removal = [&](const DiskItem&) -> std::optional<std::string> {
    world.running = {makeSession(1, "a", std::nullopt, world.time.now())};  // and back at work
    store.refresh();
    world.executor.runDetached(0);
    return std::nullopt;
  };
  store.remove(item);
  world.executor.runDetached(0);
  EXPECT_EQ(store.lastAutoEnd(), std::nullopt);
  EXPECT_TRUE(store.killing().empty());
  ASSERT_EQ(store.sessions().size(), 1u);
  EXPECT_EQ(store.sessions().front().status, RunningSession::Status::busy());
  world.executor.drain();
  EXPECT_TRUE(world.signalled.empty());
}

// A disk scan without a look at the processes cannot tell busy from free: the last list stays.
TEST_F(DiskWorld, AFailedLookKeepsTheDiskList) {
  const DiskItem item = makeItem("w", Kind::worktree, 10);
  Store& store = start({item});
  world.worktrees = {makeItem("w2", Kind::worktree)};
  world.lookFailure = "no file descriptor left";
  store.refreshDisk();
  world.executor.drain();
  EXPECT_FALSE(store.diskScanning());
  EXPECT_EQ(idsOf(store.disk()), std::vector<std::string>{"w"});
  EXPECT_EQ(store.diskRead(), std::nullopt);
  EXPECT_TRUE(world.measured.empty());
  EXPECT_EQ(world.scratchSearches, 0);
}

// A disk scan that runs out of memory, or that no thread can take, keeps the last saved list and is
// a failed look with its reason, never a shorter list kept as the last one.
TEST_F(DiskWorld, ADiskLookCutShortIsAFailedLook) {
  for (const std::string cut : {"worktrees", "measure", "scratch", "no thread"}) {
    SCOPED_TRACE(cut);
    StoreHarness one;
    one.defaults.set("diskItems", encodeDiskItems({makeItem("w", Kind::worktree, 10)}).value());
    Store& store = one.start();
    one.executor.drain();
    one.worktrees = {makeItem("w2", Kind::worktree)};
    one.scratch = {makeItem("s", Kind::scratch, 5)};
    if (cut == "no thread") one.executor.refuses = true;
    else one.outOfMemory = {cut};
    store.refreshDisk();
    one.executor.drain();
    EXPECT_FALSE(store.diskScanning());
    EXPECT_EQ(store.diskRead(), std::nullopt);
    EXPECT_EQ(store.lookFailure(), cut == "no thread" ? "no thread could be started" : "out of memory");
    std::vector<DiskItem> saved;
    ASSERT_EQ(decodeDiskItems(one.defaults.get("diskItems").value(), saved), std::nullopt);
    EXPECT_EQ(idsOf(saved), std::vector<std::string>{"w"});
  }
}

// A removal cut short failed: its row stays with the reason.
TEST_F(DiskWorld, ARemovalCutShortFailsWithItsReason) {
  const DiskItem item = makeItem("w", Kind::worktree, 10);
  Store& store = start({item});
  world.outOfMemory = {"remove"};
  store.remove(item);
  world.executor.drain();
  EXPECT_EQ(store.diskFailure(), (Store::DiskFailure{"w", "Could not finish: out of memory"}));
  EXPECT_EQ(idsOf(store.disk()), std::vector<std::string>{"w"});
  EXPECT_TRUE(store.removing().empty());

  world.outOfMemory.clear();
  world.executor.refuses = true;
  store.remove(item);
  EXPECT_EQ(store.diskFailure(), (Store::DiskFailure{"w", "Could not finish: no thread could be started"}));
  EXPECT_TRUE(store.removing().empty());
  EXPECT_EQ(store.lookFailure(), "no thread could be started");
}

TEST_F(DiskWorld, SecondRemovalOfTheSameItemIsIgnored) {
  DiskItem item = makeItem("w", Kind::worktree, 10);
  Store& store = start({item});
  store.remove(item);
  store.remove(item);
  EXPECT_EQ(store.removing(), std::set<std::string>{"w"});
  world.executor.drain();
  EXPECT_EQ(world.removed, std::vector<std::string>{"w"});
  EXPECT_TRUE(store.removing().empty());
}

TEST_F(DiskWorld, NextRemovalClearsAFailure) {
  const DiskItem stuck = makeItem("stuck", Kind::worktree, 10);
  const DiskItem other = makeItem("other", Kind::worktree, 10);
  Store& store = start({stuck, other});
  world.removal = [](const DiskItem& item) -> std::optional<std::string> {
    if (item.id == "stuck") return "Permission denied";
    return std::nullopt;
  };
  setSize("stuck", 10);
  store.remove(stuck);
  world.executor.drain();
  EXPECT_EQ(store.diskFailure(), (Store::DiskFailure{"stuck", "Permission denied"}));
  store.remove(other);
  EXPECT_EQ(store.diskFailure(), std::nullopt);
}

TEST_F(DiskWorld, LoginItemSwitchReportsItsReasonOrTellsObservers) {
  Store& store = start();
  Notifications notes(store);
  EXPECT_EQ(store.setLaunchAtLogin(true), std::nullopt);
  EXPECT_EQ(notes.count, 1);
  world.loginFailure = "Could not write the autostart entry";
  EXPECT_EQ(store.setLaunchAtLogin(false), world.loginFailure);
  EXPECT_EQ(notes.count, 1);
  EXPECT_EQ(world.loginCalls, (std::vector<bool>{true, false}));
  // The switch reads the item's real state, which the failed call left on.
  EXPECT_TRUE(store.launchesAtLogin());
}

}  // namespace
