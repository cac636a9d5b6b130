// The panel's frame off screen, over a store in a fixed state: the header's summary and doll, the
// badges, the update banner, the footer's status and its two-click kill, tab switches and the
// refresh on each opening. Pictures of it go to $TAVLIN_PICTURES when that is set.
#include "panel/content_view.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>

#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "controls/icon_button.h"
#include "controls/pill_button.h"
#include "controls/tab_button.h"
#include "controls/widget_picture.h"
#include "fakes/fake_updates.h"
#include "panel/footer_view.h"
#include "panel/panel_header.h"
#include "panel/panel_tab_bar.h"
#include "panel/update_banner.h"
#include "support/gui/gui_app.h"
#include "support/store_harness.h"

namespace {

using namespace std::chrono_literals;
using Tab = ContentView::Tab;

// kMB is 1 << 20 bytes, so the panel's texts count in powers of 1024: 4 * kMB reads as "4 MB" and
// 398 * kMB as "Freed 398 MB".
constexpr std::uint64_t kMB = 1 << 20;

// Each test gets its own harness, with a store started on it and a bridge that joins that store to
// an updater driven by script. The view is built only when a test calls open, so a test can
// arrange a scan either before or after the panel exists.
class ContentViewTest : public testing::Test {
 protected:
  // The GUI app must exist before any widget is made. The drain runs the store's first scan, which
  // is queued on the harness executor, to its end, so each test starts from a finished scan unless
  // it restarts the store itself.
  void SetUp() override {
    ensureGuiApp();
    store = &harness.start();
    harness.executor.drain();
    bridge = std::make_unique<StoreBridge>(*store, updater);
  }
  // Resets the view first and then the bridge it was built over, so both are gone before the
  // harness, store and updater fields they were given.
  void TearDown() override {
    view.reset();
    bridge.reset();
  }

  // Pages that only say which tab they are and count how often they were made.
  std::array<PageMaker, kPanelTabCount> pages() {
    // Each maker captures its index and adds to made[i] each time it is called, so a test can
    // count how often each tab's page was built. The page's objectName is that index as text; for
    // example, "2" is the disk tab.
    std::array<PageMaker, kPanelTabCount> makers;
    for (int i = 0; i < kPanelTabCount; ++i)
      makers[i] = [this, i](StoreBridge&, QWidget* parent) {
        ++made[i];
        auto* page = new QWidget(parent);
        page->setObjectName(QString::number(i));
        return page;
      };
    return makers;
  }
  // Assigning a new view destroys any earlier view, so a second call gives a fresh panel. made is
  // not reset, so counts keep adding up across openings.
  ContentView& open(Tab tab = Tab::orphans) {
    view = std::make_unique<ContentView>(*bridge, pages(), tab);
    return *view;
  }
  // A process scan that finds these processes, and the panel told of it.
  void scan(std::vector<Proc> procs) {
    // The order matters. Set the processes, refresh, drain so the scan finishes, then settle so
    // the posted change reaches the widgets. Without settle, the panel still shows the previous
    // scan.
    harness.procs = std::move(procs);
    store->refresh();
    harness.executor.drain();
    settle();
  }
  // Delivers only the events already posted. It does not wait on timers; tests move those with
  // harness.time.advance.
  static void settle() { QCoreApplication::sendPostedEvents(); }

  PanelHeader& header() { return *view->header(); }
  FooterView& footer() { return *view->footer(); }
  TabButton& tab(Tab which) { return *view->tabBar()->button(which); }
  // Uses isVisibleTo(view) rather than isVisible, so visibility is judged even though most tests
  // never show the view on screen.
  bool shown(QWidget* widget) { return widget->isVisibleTo(view.get()); }

  StoreHarness harness;
  Store* store = nullptr;
  ScriptedUpdateFramework::Script script;
  // The updater runs on a scripted framework that reads script, so script.checks counts the checks
  // that a restart click asks for.
  Updater updater{std::make_unique<ScriptedUpdateFramework>(script), nullptr, {}};
  std::unique_ptr<StoreBridge> bridge;
  std::unique_ptr<ContentView> view;
  // Counts page constructions per tab, indexed as pages() numbers them, and starts at zero.
  std::array<int, kPanelTabCount> made{};
};

// Does nothing when TAVLIN_PICTURES is empty or unset. Otherwise it saves a PNG at scale 2 and
// expects no error text back.
void savePicture(QWidget& widget, const char* name) {
  const QString folder = qEnvironmentVariable("TAVLIN_PICTURES");
  if (folder.isEmpty()) return;
  EXPECT_EQ(saveWidgetPng(widget, folder + "/" + name + ".png", 2), std::nullopt);
}

TEST_F(ContentViewTest, AllCleanShowsTheClosedDollAndNoKill) {
  // This process is made with true, unlike the leftovers elsewhere, which pass false, and it
  // counts as nothing to clean.
  scan({makeProc(10, "open-session", true)});
  open();
  EXPECT_EQ(view->size(), QSize(480, 600));
  EXPECT_EQ(header().summary(), "All clean");
  EXPECT_EQ(header().dollTarget(), 0);
  EXPECT_FALSE(tab(Tab::orphans).look().showsBadge);
  EXPECT_FALSE(shown(footer().killAllButton()));
  EXPECT_TRUE(shown(footer().quitButton()));
  EXPECT_TRUE(footer().status().startsWith("Updated ")) << footer().status().toStdString();
  EXPECT_FALSE(shown(view->banner()));
}

TEST_F(ContentViewTest, LeftoversOpenTheDollAndCountInSummaryBadgeAndQuestion) {
  // The panel is opened before the scan, so this checks that an open panel follows a later scan.
  open();
  scan({makeProc(21, "s1", false, 600, 4 * kMB)});
  EXPECT_EQ(header().summary(), "1 leftover process from 1 closed session  \u00b7  4 MB");
  EXPECT_EQ(header().dollTarget(), 1);
  EXPECT_EQ(tab(Tab::orphans).count(), 1);
  ASSERT_TRUE(shown(footer().killAllButton()));
  EXPECT_EQ(footer().killAllButton()->toolTip(), "Kills every leftover process");
  footer().killAllButton()->click();
  EXPECT_EQ(footer().question(), "Kill 1 process and free 4 MB?");

  // Three leftovers in two sessions: 4 + 8 + 0 = 12 MB, so the process of zero bytes counts in the
  // number but adds nothing to the size.
  scan({makeProc(21, "s1", false, 600, 4 * kMB), makeProc(22, "s1", false, 600, 8 * kMB),
        makeProc(23, "s2", false, 600, 0)});
  EXPECT_EQ(header().summary(), "3 leftover processes from 2 closed sessions  \u00b7  12 MB");
  EXPECT_EQ(tab(Tab::orphans).count(), 3);
  EXPECT_EQ(footer().question(), "Kill 3 processes and free 12 MB?");  // read again on every change
}

TEST_F(ContentViewTest, ProtectedLeftoversCountButAreNotKilled) {
  open();
  // Both commands contain limactl, in either case. Both are counted in the badge and the summary,
  // yet the kill button stays hidden.
  scan({makeProc(31, "s", false, 600, kMB, "limactl start"), makeProc(32, "s", false, 600, kMB, "LIMACTL x")});
  EXPECT_EQ(tab(Tab::orphans).count(), 2);
  EXPECT_EQ(header().summary(), "2 leftover processes from 1 closed session  \u00b7  2 MB");
  EXPECT_FALSE(shown(footer().killAllButton()));

  // setProtectedPatterns replaces the list. 31 matches limactl and 33 matches vite, so the tooltip
  // counts 2 skipped, and the single kill signals only 34, 35 and 36.
  store->setProtectedPatterns({"limactl", "vite"});
  scan({makeProc(31, "s", false, 600, kMB, "limactl start"), makeProc(33, "s", false, 600, kMB, "node vite"),
        makeProc(34, "s", false), makeProc(35, "s", false), makeProc(36, "s", false)});
  EXPECT_EQ(footer().killAllButton()->toolTip(), "2 protected processes are skipped");
  footer().killAllButton()->click();
  EXPECT_TRUE(footer().confirming());
  footer().killThemButton()->click();
  EXPECT_FALSE(footer().confirming());
  // The kill is queued on the executor; signalled gets one entry per batch sent.
  harness.executor.drain();
  ASSERT_EQ(harness.signalled.size(), 1u);
  EXPECT_EQ(harness.signalled[0], (std::vector<std::int32_t>{34, 35, 36}));

  // With only vite left in the list, 31 is no longer protected, so just one process is skipped.
  store->setProtectedPatterns({"vite"});
  scan({makeProc(31, "s", false, 600, kMB, "limactl start"), makeProc(33, "s", false, 600, kMB, "node vite")});
  EXPECT_EQ(footer().killAllButton()->toolTip(), "1 protected process is skipped");
}

TEST_F(ContentViewTest, TheQuestionGoesWithATabSwitchOrWhenNothingIsLeftToKill) {
  open();
  scan({makeProc(41, "s", false)});
  footer().killAllButton()->click();
  EXPECT_TRUE(shown(footer().killThemButton()));
  EXPECT_TRUE(shown(footer().cancelButton()));
  EXPECT_FALSE(shown(footer().quitButton()));
  // Leaving the orphans tab drops the question and hides kill-all. Coming back shows kill-all
  // again, but the question stays gone.
  view->selectTab(Tab::sessions);
  EXPECT_FALSE(footer().confirming());
  EXPECT_FALSE(shown(footer().killAllButton()));
  view->selectTab(Tab::orphans);
  EXPECT_FALSE(footer().confirming());
  EXPECT_TRUE(shown(footer().killAllButton()));

  footer().killAllButton()->click();
  footer().cancelButton()->click();
  EXPECT_FALSE(footer().confirming());

  // The leftover goes on its own while the question is asked: the question goes, and a click
  // that still reaches "Kill them" kills nothing.
  footer().killAllButton()->click();
  // An empty scan empties the leftovers while the question is open.
  scan({});
  EXPECT_FALSE(footer().confirming());
  EXPECT_FALSE(shown(footer().killThemButton()));
  // click() fires even on a hidden button, which is what shows that the kill finds nothing to
  // signal.
  footer().killThemButton()->click();
  harness.executor.drain();
  EXPECT_TRUE(harness.signalled.empty());
}

TEST_F(ContentViewTest, StatusShowsScanningThenTheAgeOfTheLastScanOrWhatWasFreed) {
  // The bridge goes before the store it was built on is stopped. It is rebuilt over the restarted
  // store.
  bridge.reset();
  harness.stop();
  store = &harness.start();  // its first scan is still running
  bridge = std::make_unique<StoreBridge>(*store, updater);
  open();
  EXPECT_EQ(footer().status(), "Scanning\u2026");
  harness.procs = {makeProc(51, "s", false, 600, 398 * kMB)};
  // Finishes that first scan with the process set just above, giving one 398 MB leftover.
  harness.executor.drain();
  settle();
  EXPECT_EQ(footer().status().toStdString(), "Updated 0 sec ago");  // on the store's clock

  store->refresh();  // later scans never bring "Scanning…" back
  settle();
  EXPECT_TRUE(footer().status().startsWith("Updated "));
  // Finishes the second scan, so the kill below works on a settled list.
  harness.executor.drain();
  settle();

  footer().killAllButton()->click();
  footer().killThemButton()->click();
  harness.executor.drain();
  settle();
  // One process of 398 MB was killed, so the status names both the size and the count.
  EXPECT_EQ(footer().status(), "Freed 398 MB  \u00b7  1 process killed");
  savePicture(*view, "panel-freed");
  // After 16 s on the harness clock, the freed line has given way to the scan's age again.
  harness.time.advance(16s);
  harness.executor.drain();
  settle();
  EXPECT_TRUE(footer().status().startsWith("Updated "));
}

// A look that failed keeps the last leftovers in view and says, in place of "Updated …", that it
// could not look and why; the next look that works brings the age back.
TEST_F(ContentViewTest, StatusSaysWhenALookFailed) {
  scan({makeProc(51, "s", false, 600, 398 * kMB)});
  open();
  // Makes the next look fail with this reason.
  harness.lookFailure = "no file descriptor left";
  store->refresh();
  harness.executor.drain();
  settle();
  EXPECT_EQ(footer().status(), "Could not look: no file descriptor left");
  // The failed look keeps the last leftovers: the same summary and the same open doll.
  EXPECT_EQ(header().summary().toStdString(), "1 leftover process from 1 closed session  \u00b7  398 MB");
  EXPECT_EQ(header().dollTarget(), 1);
  savePicture(*view, "panel-look-failed");
  // Unlike "Updated …", this text does not change as the clock moves.
  harness.time.advance(5s);
  settle();
  EXPECT_EQ(footer().status(), "Could not look: no file descriptor left") << "it does not count on";

  // With the failure cleared, the next successful scan brings the age back.
  harness.lookFailure.reset();
  scan({});
  EXPECT_TRUE(footer().status().startsWith("Updated "));
}

TEST_F(ContentViewTest, BadgesCountLeftoversAndIdleSessions) {
  // The third argument differs per session: 3 hours, 60 seconds, and none for the busy one. Only
  // the first passes the limit.
  harness.running = {makeSession(60, "idle-a", 3 * 3600, harness.time.now()),
                     makeSession(61, "idle-b", 60, harness.time.now()),
                     makeSession(62, "busy", std::nullopt, harness.time.now())};
  open();
  scan({makeProc(63, "gone", false)});
  EXPECT_EQ(tab(Tab::orphans).count(), 1);
  EXPECT_EQ(tab(Tab::sessions).count(), 1);  // only the one past the two-hour limit
  // Tabs with nothing to count carry no badge at all: nullopt, not zero.
  for (Tab other : {Tab::disk, Tab::settings, Tab::about}) EXPECT_EQ(tab(other).count(), std::nullopt);
}

TEST_F(ContentViewTest, EachOpeningAndTheRefreshButtonScan) {
  // scans counts process scans made by the harness; it is read before open, so the scan that the
  // opening starts is measured.
  const int before = harness.scans;
  open();
  // Showing the view starts a scan, so the store is already scanning here.
  view->show();
  EXPECT_TRUE(store->scanning());
  settle();
  EXPECT_EQ(header().spinTarget(), 360);  // the scan's start turned the arrow once
  harness.executor.drain();
  EXPECT_EQ(harness.scans, before + 1);

  // contexts counts disk reads. A refresh on a process tab adds none.
  const int contexts = harness.contexts;
  header().refreshButton()->click();
  harness.executor.drain();
  EXPECT_EQ(harness.scans, before + 2);
  EXPECT_EQ(harness.contexts, contexts);
  // On the disk tab, refresh starts both a process scan and a disk read, so scans goes up by 2 and
  // contexts by 1.
  view->selectTab(Tab::disk);
  header().refreshButton()->click();
  harness.executor.drain();
  EXPECT_EQ(harness.scans, before + 4) << "a process scan, and the disk scan's own look";
  EXPECT_EQ(harness.contexts, contexts + 1);

  // A scan the timer starts turns the arrow too; its end does not.
  settle();
  // The target is read after settling, so only the timer's scan can change it below.
  const double spin = header().spinTarget();
  // Moving the clock 30 s lets the timer start a scan.
  harness.time.advance(30s);
  settle();
  EXPECT_EQ(header().spinTarget(), spin + 360);
  harness.executor.drain();
  settle();
  EXPECT_EQ(header().spinTarget(), spin + 360);
}

TEST_F(ContentViewTest, ATabSwitchMakesAFreshPage) {
  open();
  EXPECT_EQ(view->page()->objectName(), "0");
  // The QPointer becomes null when the old page is deleted, which shows that the switch destroys
  // it rather than hiding it.
  QPointer<QWidget> leftover = view->page();
  tab(Tab::disk).click();
  EXPECT_EQ(view->tab(), Tab::disk);
  EXPECT_TRUE(tab(Tab::disk).selected());
  EXPECT_FALSE(tab(Tab::orphans).selected());
  EXPECT_TRUE(leftover.isNull());
  EXPECT_EQ(view->page()->objectName(), "2");
  tab(Tab::orphans).click();
  // The orphans page was built twice, at opening and on return, and the disk page once. Page
  // indexes run orphans 0, sessions 1, disk 2, settings 3, about 4.
  EXPECT_EQ(made, (std::array<int, kPanelTabCount>{2, 0, 1, 0, 0}));

  // A new view opened on the about tab builds page 4. Kill-all is hidden there too.
  open(Tab::about);
  EXPECT_EQ(view->page()->objectName(), "4");
  EXPECT_FALSE(shown(footer().killAllButton()));
}

TEST_F(ContentViewTest, TheUpdateBannerShowsTheReadyVersionAndRestarts) {
  open();
  EXPECT_FALSE(shown(view->banner()));
  updater.setAvailableVersion("9.9.9");
  settle();
  ASSERT_TRUE(shown(view->banner()));
  EXPECT_EQ(view->banner()->title(), "tavlin 9.9.9 is ready");
  // With no update waiting for quit, restart only asks the updater to check, so script.checks
  // becomes 1.
  view->banner()->restartButton()->click();
  EXPECT_EQ(script.checks, 1);
  int installs = 0;
  // Once an update is registered as ready on quit, restart runs its install callback exactly once.
  updater.updateReadyOnQuit("9.9.9", [&installs] { ++installs; });
  view->banner()->restartButton()->click();
  EXPECT_EQ(installs, 1);
  // Clearing the available version hides the banner again.
  updater.setAvailableVersion(std::nullopt);
  settle();
  EXPECT_FALSE(shown(view->banner()));
}

TEST_F(ContentViewTest, Pictures) {
  if (qEnvironmentVariableIsEmpty("TAVLIN_PICTURES")) GTEST_SKIP() << "TAVLIN_PICTURES names no folder";
  harness.running = {makeSession(70, "idle", 3 * 3600, harness.time.now())};
  scan({makeProc(71, "s1", false, 600, 300 * kMB), makeProc(72, "s1", false, 600, 112 * kMB),
        makeProc(73, "s2", false, 600, kMB)});
  updater.setAvailableVersion("9.9.9");
  settle();
  // Each appearance gets a fresh view, so the question opened in the light pass does not carry
  // into the dark one.
  for (Appearance appearance : {Appearance::Light, Appearance::Dark}) {
    const bool dark = appearance == Appearance::Dark;
    open();
    view->setPalette(paletteFor(appearance));
    savePicture(*view, dark ? "panel-dark" : "panel-light");
    // The second picture shows the footer asking its question after the kill-all click.
    footer().killAllButton()->click();
    savePicture(*view, dark ? "panel-confirm-dark" : "panel-confirm-light");
  }
  // Nothing left to clean and no update, pictured on the settings tab.
  updater.setAvailableVersion(std::nullopt);
  scan({});
  open(Tab::settings);
  savePicture(*view, "panel-clean");
}

}  // namespace
