// Pictures of the three working tabs in a lived-in state, light and dark, at scale 2, written when
// TAVLIN_PICTURES names a folder. Each also checks the few things a look at the picture shows.
#include <gtest/gtest.h>

#include <memory>

#include "controls/doll_view.h"
#include "controls/pill_button.h"
#include "controls/text_view.h"
#include "panel/clean_view.h"
#include "panel/disk_row.h"
#include "panel/disk_view.h"
#include "panel/proc_row.h"
#include "panel/running_session_card.h"
#include "panel/session_card.h"
#include "panel/session_list.h"
#include "panel/sessions_view.h"
#include "panel/tab_pages.h"
#include "panel_world.h"
#include "support/gui/shows_whole.h"
#include "support/sizes.h"

namespace {

// Every proc made here runs in the same folder, so the procs differ only in session, age, memory,
// command and ports.
Proc proc(std::int32_t pid, const std::string& session, std::int64_t age, std::uint64_t memory,
          const std::string& command, std::vector<std::string> ports = {}) {
  Proc p = makeProc(pid, session, false, age, memory, command);
  p.ports = std::move(ports);
  p.cwd = "/home/me/src/shop";
  return p;
}

// Three closed sessions: a titled one with a protected VM, one in an agent worktree, an untitled one.
void leftovers(StoreHarness& harness) {
  // The six procs are listed session by session, which the grouping below needs.
  harness.procs = {
      proc(4101, "a1b2c3d4-1111", 7200, 180 * kMiB, "node /home/me/src/shop/node_modules/.bin/vite --port 5173", {"5173"}),
      proc(4102, "a1b2c3d4-1111", 7100, 96 * kMiB, "npm run dev", {"3000", "3001", "9229"}),
      proc(4103, "a1b2c3d4-1111", 7000, 720 * kMiB, "limactl start default"),
      withWorktree(proc(4201, "f00dcafe-2222", 3400, 64 * kMiB, "node server.js --watch"),
                   "/home/me/src/shop/.claude/worktrees/agent-3f2a", "agent-3f2a"),
      proc(4301, "9e8d7c6b-3333", 86400 * 2, 12 * kMiB, "tail -f /tmp/build.log"),
      proc(4302, "9e8d7c6b-3333", 86000, 2 * kMiB, "sleep 100000"),
  };
  // This grouping starts a new group only when the session id changes from the previous proc, so
  // procs of one session that are not next to each other would form two groups. The group's
  // worktree and id come from its first proc; 4201 gives
  // "f00dcafe-2222\n/home/me/src/shop/.claude/worktrees/agent-3f2a".
  harness.grouping = [](const std::vector<Proc>& procs) {
    std::vector<SessionGroup> groups;
    for (const Proc& p : procs) {
      if (groups.empty() || groups.back().sessionID != p.sessionID) {
        groups.push_back(makeGroup(p.sessionID, {}, p.sessionID.starts_with("a1") ? std::optional<std::string>("Fix the checkout flow")
                                                                                  : std::nullopt));
        groups.back().project = p.sessionID.starts_with("9e") ? "api" : "shop";
        groups.back().worktree = p.worktree;
        groups.back().id = p.sessionID + "\n" + (p.worktree ? p.worktree->root : "");
      }
      groups.back().procs.push_back(p);
    }
    return groups;
  };
}

TEST(Pictures, LeftoverTab) {
  PanelWorld world;
  leftovers(world.harness);
  world.start();
  std::unique_ptr<QWidget> page(makeLeftoverTab(world.bridge(), nullptr));
  auto& list = static_cast<SessionList&>(*page);
  // There is one card for each of the three session ids.
  ASSERT_EQ(list.cards().size(), 3u);
  // Open the heavy VM's row to show its details, and hover the first row for its kill mark.
  list.cards()[0]->row(4103)->toggleExpanded();
  list.cards()[0]->row(4101)->setHovering(true);
  picture(*page, "leftover");
  EXPECT_TRUE(showsWhole(*list.cards()[0]->titleView()));
  // The first card holds three procs, yet its kill label counts two.
  EXPECT_EQ(list.cards()[0]->look().killLabel, "Kill 2");
}

TEST(Pictures, LeftoverTabEmptyAndCelebrating) {
  PanelWorld world;
  leftovers(world.harness);
  world.start();
  std::unique_ptr<QWidget> empty;
  {
    // This second, empty world lives only inside this block, so it and its page are gone before
    // the main world kills anything.
    PanelWorld none;
    none.start();
    std::unique_ptr<QWidget> page(makeLeftoverTab(none.bridge(), nullptr));
    picture(*page, "leftover-empty");
    ASSERT_NE(static_cast<SessionList&>(*page).cleanView(), nullptr);
  }
  // Protection patterns are cleared before the kill so that killableOrphans is not narrowed by
  // them.
  world.store().setProtectedPatterns({});
  world.store().kill(world.store().killableOrphans());
  world.settle();
  std::unique_ptr<QWidget> page(makeLeftoverTab(world.bridge(), nullptr));
  auto& list = static_cast<SessionList&>(*page);
  ASSERT_NE(list.cleanView(), nullptr);
  layOutPage(*page);  // on screen: the spring has closed the doll (at once, animation being off)
  EXPECT_TRUE(list.cleanView()->closed());
  list.cleanView()->doll()->setOpenness(1);  // as it shows before its spring closes it
  picture(*page, "leftover-freed");
  // The six procs hold 180 + 96 + 720 + 64 + 12 + 2 = 1074 MiB, which the title shows as "Freed
  // 1.0 GB".
  EXPECT_EQ(list.cleanView()->titleView()->text().toStdString(), "Freed 1.0 GB");
}

// Three running sessions. Only 5001 is given an idle time (three hours) and procs of its own: a
// watcher and a server in a worktree on port 8080. The other two pass nullopt there, and 5003 has
// the status other("shell").
void sessions(StoreHarness& harness) {
  const TimeStamp now = harness.time.now();
  RunningSession idle = makeSession(5001, "aaaa1111", 3 * 3600, now, 5 * 3600);
  idle.title = "Refactor the payment client";
  idle.project = "shop";
  idle.process.memory = 310 * kMiB;
  Proc watcher = makeProc(5011, "aaaa1111", true, 4000, 88 * kMiB, "node tsc --watch");
  Proc server = withWorktree(makeProc(5012, "aaaa1111", true, 3900, 140 * kMiB, "node server.js"),
                             "/home/me/src/shop/.claude/worktrees/agent-77", "agent-77");
  server.ports = {"8080"};
  idle.procs = {watcher, server};
  RunningSession busy = makeSession(5002, "bbbb2222", std::nullopt, now, 1800);
  busy.project = "api";
  busy.process.memory = 260 * kMiB;
  RunningSession other = makeSession(5003, "cccc3333", std::nullopt, now, 600);
  other.project = "docs";
  other.status = RunningSession::Status::other("shell");
  harness.running = {idle, busy, other};
}

TEST(Pictures, SessionsTab) {
  PanelWorld world;
  sessions(world.harness);
  // The proc is set before start() so that the first scan already sees it.
  world.harness.procs = {makeProc(6001, "dddd4444", true, 900, 40 * kMiB, "python -m http.server 8000")};
  world.start();
  // The 90-minute limit is set after start(), so the settle delivers the change. Of the three
  // sessions only 5001's three idle hours exceed it, hence "1 idle" below.
  world.store().setIdleLimitMinutes(90);
  world.settle();
  std::unique_ptr<QWidget> page(makeSessionsTab(world.bridge(), nullptr));
  picture(*page, "sessions");
  auto& view = static_cast<SessionsView&>(*page);
  // Both questions open: the summary's and a working session's card.
  view.killIdleButton()->click();
  view.runningCard(5002)->killButton()->click();
  picture(*page, "sessions-asking");
  EXPECT_TRUE(view.confirming());
  EXPECT_TRUE(view.customRow()->isVisible());
  // A 90-minute limit reads "1 h 30 min".
  EXPECT_EQ(view.summaryText()->text().toStdString(), "3 open  \u00B7  1 idle over 1 h 30 min");
}

TEST(Pictures, SessionsTabEmpty) {
  PanelWorld world;
  world.start();
  std::unique_ptr<QWidget> page(makeSessionsTab(world.bridge(), nullptr));
  picture(*page, "sessions-empty");
  EXPECT_TRUE(static_cast<SessionsView&>(*page).emptyState()->isVisible());
}

// Five items, one of each state. Their names are set here and never derived from the paths.
void disk(StoreHarness& harness) {
  DiskItem clean = makeItem("wt-1", DiskItem::Kind::worktree, 412 * kMiB);
  clean.title = "agent-3f2a";
  clean.detail = "~/src/shop  \u00B7  worktree-agent-3f2a";
  DiskItem changed = makeItem("wt-2", DiskItem::Kind::worktree, 1536 * kMiB);
  changed.title = "agent-77";
  changed.detail = "~/src/shop  \u00B7  fix-login";
  changed.state = DiskItem::State::uncommitted();
  DiskItem busy = makeItem("wt-3", DiskItem::Kind::worktree, 90 * kMiB);
  busy.title = "agent-91";
  busy.detail = "~/src/api";
  busy.state = DiskItem::State::busy("Locked in git");
  DiskItem scratch = makeItem("scratch", DiskItem::Kind::scratch, 35 * kMiB);
  scratch.title = "12 closed sessions";
  scratch.detail = "/tmp/claude-1000";
  DiskItem cache = makeItem("npm", DiskItem::Kind::cache, 2300 * kMiB);
  cache.title = "npm";
  cache.detail = "~/.npm/_cacache";
  cache.note = "npm downloads packages again when a project needs them.";
  harness.worktrees = {clean, changed, busy};
  harness.caches = {cache};
  harness.scratch = {scratch};
  // Each path of each item is given that item's byte count, so the harness reports for every path
  // the size set here.
  for (const DiskItem& item : {clean, changed, busy, scratch, cache})
    for (const std::string& path : item.paths) harness.sizes[path] = *item.bytes;
}

TEST(Pictures, DiskTab) {
  PanelWorld world;
  disk(world.harness);
  world.start();
  std::unique_ptr<QWidget> page(makeDiskTab(world.bridge(), nullptr));
  // Laying the page out puts it on screen, which is what makes the tab ask for a scan.
  layOutPage(*page);
  world.settle();  // the scan the tab asked for when it came on screen
  auto& view = static_cast<DiskView&>(*page);
  // This asserts that the scan produced the rows before any row is dereferenced.
  ASSERT_NE(view.row("wt-2"), nullptr);
  // The first button of the clean worktree's row is clicked before the picture is taken.
  click(*view.row("wt-1")->firstButton());
  picture(*page, "disk", 560);
  EXPECT_EQ(view.summaryTitle()->text().toStdString(), "4.2 GB can be freed");
}

TEST(Pictures, DiskTabLooking) {
  PanelWorld world;
  world.start();
  std::unique_ptr<QWidget> page(makeDiskTab(world.bridge(), nullptr));
  picture(*page, "disk-looking");
  // The layout inside picture() asks for a scan, but nothing settles afterwards, so the summary
  // still shows the searching text.
  EXPECT_EQ(static_cast<DiskView&>(*page).summaryTitle()->text().toStdString(), "Looking\u2026");
}

}  // namespace
