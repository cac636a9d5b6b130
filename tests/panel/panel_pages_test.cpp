// The panel as the application makes it: each tab shows its own page, made afresh on selection.
// Pictures of the whole panel on every tab, and with the update banner, go to $TAVLIN_PICTURES
// when that is set.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>

#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "controls/theme.h"
#include "controls/widget_picture.h"
#include "panel/about_view.h"
#include "panel/footer_view.h"
#include "panel/panel_header.h"
#include "panel/panel_tab_bar.h"
#include "panel/update_banner.h"
#include "panel/disk_view.h"
#include "panel/session_list.h"
#include "panel/sessions_view.h"
#include "panel/settings_view.h"
#include "panel/tab_pages.h"
#include "support/gui/gui_app.h"
#include "support/store_harness.h"
#include "support/sizes.h"

namespace {

using Tab = ContentView::Tab;

// Two closed sessions' leftovers, one session idle for three hours, a worktree and a cache.
void lived(StoreHarness& harness) {
  harness.procs = {makeProc(4101, "a1b2c3d4", false, 7200, 180 * kMiB, "node node_modules/.bin/vite --port 5173"),
                   makeProc(4102, "a1b2c3d4", false, 7100, 96 * kMiB, "npm run dev"),
                   makeProc(4301, "9e8d7c6b", false, 86400, 12 * kMiB, "tail -f /tmp/build.log")};
  harness.procs[0].ports = {"5173"};
  harness.running = {makeSession(5001, "c0ffee00", 3 * 3600, harness.time.now(), 5 * 3600)};
  harness.worktrees = {makeItem("wt-agent-3f2a", DiskItem::Kind::worktree, 412 * kMiB)};
  harness.caches = {makeItem("cache:npm", DiskItem::Kind::cache, 2300 * kMiB)};
  harness.sizes = {{"/made-up/wt-agent-3f2a", 412 * kMiB}, {"/made-up/cache:npm", 2300 * kMiB}};
}

bool isPageOf(Tab tab, QWidget* page) {
  switch (tab) {
    case Tab::orphans: return dynamic_cast<SessionList*>(page) != nullptr;
    case Tab::sessions: return dynamic_cast<SessionsView*>(page) != nullptr;
    case Tab::disk: return dynamic_cast<DiskView*>(page) != nullptr;
    case Tab::settings: return dynamic_cast<SettingsView*>(page) != nullptr;
    case Tab::about: return dynamic_cast<AboutView*>(page) != nullptr;
  }
  return false;
}

void savePicture(QWidget& panel, const QString& name, Appearance appearance) {
  const QString folder = qEnvironmentVariable("TAVLIN_PICTURES");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  const QString shade = appearance == Appearance::Dark ? "-dark" : "-light";
  EXPECT_EQ(saveWidgetPng(panel, folder + "/panel-" + name + shade + ".png", 2), std::nullopt);
}

// The lived-in store and the bridge the panel listens to.
struct LivedWorld {
  // The store's work done and the bridge's change delivered.
  void settle() {
    harness.executor.drain();
    QCoreApplication::sendPostedEvents();
  }
  static Store& start(StoreHarness& harness) {
    ensureGuiApp();
    lived(harness);
    return harness.start();
  }

  StoreHarness harness;
  Store& store = start(harness);
  Updater updater{nullptr, nullptr, [] {}};
  StoreBridge bridge{store, updater};
};

TEST(PanelPages, EachTabShowsItsOwnPage) {
  LivedWorld world;
  Updater& updater = world.updater;
  StoreBridge& bridge = world.bridge;
  const auto settle = [&world] { world.settle(); };
  settle();
  world.store.refreshDisk();
  settle();

  const char* const names[] = {"leftover", "sessions", "disk", "settings", "about"};
  for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
    ContentView panel(bridge, panelPages([] {}), Tab::orphans);
    panel.setPalette(paletteFor(appearance));
    for (int i = 0; i < kPanelTabCount; ++i) {
      const auto tab = static_cast<Tab>(i);
      panel.selectTab(tab);
      settle();
      EXPECT_TRUE(isPageOf(tab, panel.page())) << names[i];
      savePicture(panel, names[i], appearance);
    }
    updater.setAvailableVersion("0.2.0");
    panel.selectTab(Tab::orphans);
    settle();
    savePicture(panel, "update", appearance);
    updater.setAvailableVersion(std::nullopt);
    settle();
  }
}

// On a screen too short for the panel its window makes it shorter: the header, the update banner,
// the tab bar and the footer keep their heights, and the page gets the rest, never less than it
// needs, the whole page scrolling where the rest is less.
TEST(PanelPages, AShortPanelKeepsItsFrameWholeAndEveryPageWithin) {
  LivedWorld world;
  StoreBridge& bridge = world.bridge;
  const auto settle = [&world] { world.settle(); };
  world.updater.setAvailableVersion("0.2.0");
  settle();
  const char* const names[] = {"leftover", "sessions", "disk", "settings", "about"};
  // The smallest height, and a laptop's 1920 x 1080 at scale 2 less a share for its bar.
  for (const int height : {ContentView::kMinimumHeight, 459}) {
    ContentView panel(bridge, panelPages([] {}), Tab::orphans);
    panel.resize(ContentView::kWidth, height);
    for (int i = 0; i < kPanelTabCount; ++i) {
      SCOPED_TRACE(std::string(names[i]) + " at " + std::to_string(height));
      panel.selectTab(static_cast<Tab>(i));
      settle();
      renderWidget(panel, 1);  // laid out as shown
      EXPECT_EQ(panel.height(), height);
      int top = 0;
      for (QWidget* part : {static_cast<QWidget*>(panel.header()), static_cast<QWidget*>(panel.banner()),
                            static_cast<QWidget*>(panel.tabBar())}) {
        EXPECT_EQ(part->geometry(), QRect(0, top, ContentView::kWidth, part->sizeHint().height()));
        top += part->height();
      }
      const QWidget& footer = *panel.footer();
      EXPECT_EQ(footer.geometry(), QRect(0, height - footer.sizeHint().height(), ContentView::kWidth,
                                         footer.sizeHint().height()));
      EXPECT_GE(panel.page()->height(), panel.page()->minimumSizeHint().height());
      if (height == ContentView::kMinimumHeight) savePicture(panel, QString("short-") + names[i], Appearance::Light);
    }
  }
}

}  // namespace
