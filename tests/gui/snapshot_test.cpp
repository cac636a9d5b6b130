// The snapshot script over a made-up world with its waits cut short: the lines it prints, its clicks
// on the tray item, its twelve pictures in order at their sizes, the update banner pictured without
// a notification, and a disk picture that waits for the scan the script asked for.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QImageReader>
#include <QWidget>

#include "app/updater.h"
#include "fakes/fake_updates.h"
#include "gui/snapshot.h"
#include "gui/snapshot_script.h"
#include "gui_wait.h"
#include "panel/content_view.h"
#include "panel/update_banner.h"
#include "platform/files.h"
#include "support/gui/gui_app.h"
#include "support/store_harness.h"
#include "tour/welcome_view.h"
#include "support/sizes.h"

namespace {

using namespace std::chrono_literals;
using Tab = ContentView::Tab;

// What a picture showed when it was written.
struct Drawn {
  std::string file;  // the name within the folder
  std::string path;
  std::optional<Tab> tab;
  bool banner = false;
  std::optional<int> page;
  bool diskScanning = false;
  bool announces = true;
};

Snapshot::Timing quick() {
  Snapshot::Timing timing;
  timing.start = 20ms;
  timing.click = 20ms;
  timing.settle = 30ms;
  timing.diskLook = 10ms;
  return timing;
}

// The store, the updater and a script that records what it prints and draws.
class SnapshotRun {
 public:
  // item: the tray item the script finds, none by default.
  explicit SnapshotRun(std::string where, Snapshot::Timing timing = quick(), TrayItemFinder item = {})
      : folder(std::move(where)) {
    ensureGuiApp();
    world.worktrees = {makeItem("wt-agent-3f2a", DiskItem::Kind::worktree)};
    world.sizes = {{"/made-up/wt-agent-3f2a", 412 * kMiB}};
    world.start();
    EXPECT_TRUE(world.executor.drain());
    Snapshot::Outlet outlet;
    outlet.print = [this](const std::string& line) { lines.push_back(line); };
    outlet.end = [this] { ended = true; };
    outlet.drawn = [this](const std::string& path, QWidget& view) { drawn.push_back(look(path, view)); };
    outlet.trayItem = std::move(item);
    script = std::make_unique<Snapshot::Script>(world.store(), updater, this->folder, outlet, timing);
  }
  ~SnapshotRun() {
    script.reset();  // it watches the store
    world.stop();
  }

  // Runs the script to its end, the store's work done as it comes when `draining`.
  bool runToEnd(bool draining = true, std::chrono::milliseconds limit = 20s) {
    script->start();
    return waitUntil([&] { return (!draining || world.executor.drain()) && ended; }, limit);
  }

  std::vector<std::string> files() const {
    std::vector<std::string> names;
    for (const Drawn& each : drawn) names.push_back(each.file);
    return names;
  }

  StoreHarness world;
  FakeNotificationPort notifications;
  Updater updater{nullptr, &notifications, [] {}};
  std::string folder;
  std::unique_ptr<Snapshot::Script> script;
  std::vector<std::string> lines;
  std::vector<Drawn> drawn;
  bool ended = false;

 private:
  Drawn look(const std::string& path, QWidget& view) {
    Drawn shown;
    shown.file = path.substr(path.rfind('/') + 1);
    shown.path = path;
    if (const auto* panel = dynamic_cast<ContentView*>(&view)) {
      shown.tab = panel->tab();
      shown.banner = panel->banner()->isVisibleTo(panel);
    }
    if (const auto* tour = dynamic_cast<WelcomeView*>(&view)) shown.page = tour->page();
    shown.diskScanning = world.store().diskScanning();
    shown.announces = updater.announces();
    return shown;
  }
};

// A tray item whose click opens and closes a panel-sized window.
class FakeItem {
 public:
  explicit FakeItem(QRect where) : m_where(where) { panel.setFixedSize(ContentView::kWidth, ContentView::kHeight); }

  TrayItem item() {
    return TrayItem{[this] {
                           ++clicks;
                           panel.setVisible(!panel.isVisible());
                         },
                         [this] { return std::optional(m_where); }};
  }

  QWidget panel;
  int clicks = 0;

 private:
  QRect m_where;
};

TEST(SnapshotLines, TheItemsMiddleWithoutItsFractionTheAnswerAndTheWholeSeconds) {
  EXPECT_EQ(Snapshot::itemLine(QRectF(1234.1, 1100.4, 1, 1)), "menu bar item: found at 1234, 1100");
  EXPECT_EQ(Snapshot::itemLine(QRectF(1200, 0, 24, 24)), "menu bar item: found at 1212, 12");
  EXPECT_EQ(Snapshot::itemLine(std::nullopt), "menu bar item: NOT FOUND");
  EXPECT_EQ(Snapshot::clickLine(true), "menu opens on a click: yes");
  EXPECT_EQ(Snapshot::clickLine(false), "menu opens on a click: NO");
  EXPECT_EQ(Snapshot::diskLine(2900ms), "disk measured in 2 s");
  EXPECT_EQ(Snapshot::diskLine(450500ms), "disk measured in 450 s");
}

TEST(SnapshotScript, ClicksTheItemDrawsTwelvePicturesInOrderAndEnds) {
  struct Case {
    bool item;
    const char* trailing;  // after the folder's name
    std::vector<std::string> lines;
  };
  for (const Case& c : {
           Case{true, "", {"menu bar item: found at 1212, 12", "menu opens on a click: yes", "disk measured in 0 s"}},
           // Nothing to click: every picture all the same, and a "/" as given makes a double one.
           Case{false, "/", {"menu bar item: NOT FOUND", "menu opens on a click: NO", "disk measured in 0 s"}},
       }) {
    ensureGuiApp();
    TempFolder folder;
    std::optional<FakeItem> item;
    if (c.item) item.emplace(QRect(1200, 0, 24, 24));
    SnapshotRun run(folder.path() + c.trailing, quick(), [&item]() -> std::optional<TrayItem> {
      if (item) return item->item();
      return std::nullopt;
    });
    ASSERT_TRUE(run.runToEnd()) << "the script did not end";

    EXPECT_EQ(run.lines, c.lines);
    if (item) {
      EXPECT_EQ(item->clicks, 2);
      EXPECT_FALSE(item->panel.isVisible()) << "the second click closes the panel";
    }
    EXPECT_EQ(run.files(), (std::vector<std::string>{"leftover.png", "sessions.png", "settings.png", "about.png",
                                                     "update.png", "welcome-1.png", "welcome-2.png", "welcome-3.png",
                                                     "welcome-4.png", "welcome-5.png", "disk-early.png", "disk.png"}));
    const std::vector<std::optional<Tab>> tabs{Tab::orphans, Tab::sessions, Tab::settings, Tab::about, Tab::orphans,
                                               {}, {}, {}, {}, {}, Tab::disk, Tab::disk};
    for (std::size_t i = 0; i < run.drawn.size() && i < tabs.size(); ++i) {
      const Drawn& shown = run.drawn[i];
      EXPECT_EQ(shown.tab, tabs[i]) << shown.file;
      EXPECT_EQ(shown.banner, shown.file == "update.png") << shown.file;
      if (shown.file.starts_with("welcome-")) {
        EXPECT_EQ(shown.page, shown.file[8] - '1');
      }
      EXPECT_EQ(shown.path, folder.path() + c.trailing + "/" + shown.file);
      const QSize points = shown.page ? QSize(640, 500) : QSize(480, 600);
      EXPECT_EQ(QImageReader(QString::fromStdString(shown.path)).size(), points) << shown.file;
    }
    // The banner is pictured, never announced, and gone again afterwards.
    EXPECT_TRUE(run.drawn.at(3).announces);
    EXPECT_FALSE(run.drawn.at(4).announces);
    EXPECT_FALSE(run.updater.announces());
    EXPECT_EQ(run.updater.availableVersion(), std::nullopt);
    EXPECT_TRUE(run.notifications.posted.empty());
    EXPECT_TRUE(run.notifications.withdrawn.empty());
  }
}

TEST(SnapshotScript, TheDiskPictureWaitsForTheScanTheScriptAskedFor) {
  TempFolder folder;
  SnapshotRun run(folder.path());
  // An earlier scan has already read the disk.
  run.world.store().refreshDisk();
  ASSERT_TRUE(run.world.executor.drain());
  ASSERT_TRUE(run.world.store().diskRead());

  run.script->start();
  ASSERT_TRUE(waitUntil([&] { return run.drawn.size() == 11; }, 10s));
  ASSERT_TRUE(run.world.store().diskScanning());
  pump(100ms);  // ten looks while the scan runs
  EXPECT_EQ(run.lines.size(), 2u) << "the wait ended with the scan still running";
  EXPECT_EQ(run.drawn.size(), 11u);

  ASSERT_TRUE(run.world.executor.drain());
  ASSERT_TRUE(waitUntil([&] { return run.ended; }, 10s));
  EXPECT_FALSE(run.drawn.back().diskScanning);
}

TEST(SnapshotScript, ADiskScanThatNeverEndsIsWaitedForAtMostTheLooksAllowed) {
  TempFolder folder;
  Snapshot::Timing timing = quick();
  timing.diskLooks = 3;
  SnapshotRun run(folder.path(), timing);
  ASSERT_TRUE(run.runToEnd(false));
  ASSERT_EQ(run.files().back(), "disk.png");
  EXPECT_TRUE(run.drawn.back().diskScanning);
  EXPECT_EQ(run.lines.back(), "disk measured in 0 s");
}

TEST(SnapshotEnd, FlushesStandardOutputAndLeavesWithoutRunningDestructorsOrExitHandlers) {
  TempFolder folder;
  const std::string output = folder / "output";
  EXPECT_EXIT(
      {
        if (!std::freopen(output.c_str(), "w", stdout)) std::abort();
        std::atexit([] { std::fputs("an exit handler ran", stderr); });
        std::fputs("disk measured in 3 s\n", stdout);
        Snapshot::leave();
      },
      ::testing::ExitedWithCode(0), ::testing::Not(::testing::HasSubstr("an exit handler ran")));
  EXPECT_EQ(platform::readSmallFile(output, 1000), "disk measured in 3 s\n");
}

}  // namespace
