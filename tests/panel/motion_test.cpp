// How the panel's cards, pages and rows move when the store's lists change, looked at frame by
// frame with the animation clock held by the test: a card scales from 0.96 about its centre as it
// fades in and to it as it fades out, an empty page from 0.92.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPointer>
#include <memory>

#include "controls/easing.h"
#include "controls/pill_button.h"
#include "controls/rolling_text.h"
#include "controls/scale_fade.h"
#include "panel/clean_view.h"
#include "panel/disk_row.h"
#include "panel/disk_view.h"
#include "panel/proc_details.h"
#include "panel/proc_row.h"
#include "panel/running_session_card.h"
#include "panel/session_card.h"
#include "panel/session_list.h"
#include "panel/sessions_view.h"
#include "panel/tab_pages.h"
#include "panel_world.h"
#include "screen_frames.h"
#include "support/gui/animation_clock.h"
#include "support/gui/gui_app.h"
#include "support/sizes.h"

namespace {


// Where a widget's transition has it: scale and opacity, or (1, 1) when it has none.
std::pair<double, double> held(const QWidget* widget) {
  const auto* effect = dynamic_cast<const ScaleFade*>(widget->graphicsEffect());
  if (!effect) return {1, 1};
  return {effect->scale(), effect->opacity()};
}

// Pictures of a motion: its frames at these moments, named <name>-<ms>.
void frames(QWidget& page, const std::string& name, std::initializer_list<int> moments) {
  for (const int ms : moments) {
    holdAnimationsAt(page, ms);
    // Each nested layout asks its parent on a later turn: as many turns as the page is deep.
    for (int turn = 0; turn < 8; ++turn) QCoreApplication::sendPostedEvents();
    picture(page, name + "-" + std::to_string(ms));
  }
}

TEST(PanelMotion, LeftoverCardsScaleFromTheirCentreAsTheyComeAndGo) {
  PanelWorld world;
  world.harness.procs = {makeProc(11, "one", false, 600, 1 << 20, "node server.js"),
                         makeProc(21, "two", false, 300, 1 << 20, "tail -f log")};
  world.start();
  std::unique_ptr<QWidget> page(makeLeftoverTab(world.bridge(), nullptr));
  auto& list = static_cast<SessionList&>(*page);
  layOutPage(*page);
  AnimationOn on;
  QPointer<SessionCard> two = list.card("two\n");
  std::erase_if(world.harness.procs, [](const Proc& proc) { return proc.sessionID == "two"; });
  world.harness.procs.push_back(makeProc(31, "three", false, 60));
  world.rescan();
  SessionCard* three = list.card("three\n");
  ASSERT_NE(three, nullptr);
  ASSERT_TRUE(two);
  struct Frame {
    int ms;
    double coming, going;  // the scales, 0.96 to 1 and back, eased in and out
  };
  for (const Frame f : {Frame{0, 0.96, 1}, Frame{kListMs / 2, 0.98, 0.98}, Frame{kListMs - 1, 1, 0.96}}) {
    holdAnimationsAt(*page, f.ms);
    ASSERT_TRUE(two);
    EXPECT_NEAR(held(three).first, f.coming, 2e-3) << f.ms;
    EXPECT_NEAR(held(two).first, f.going, 2e-3) << f.ms;
    EXPECT_NEAR(held(three).second, (f.coming - 0.96) / 0.04, 5e-2) << f.ms;  // fading in as it grows
    EXPECT_NEAR(held(two).second, (f.going - 0.96) / 0.04, 5e-2) << f.ms;
  }
  frames(*page, "motion-leftover-cards", {kListMs / 4, kListMs / 2});
  holdAnimationsAt(*page, kListMs);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(two);
  EXPECT_EQ(three->graphicsEffect(), nullptr);
}

TEST(PanelMotion, TheEmptyPagesScaleFromPointNineTwo) {
  PanelWorld world;
  world.harness.procs = {makeProc(11, "one", false, 600, 1 << 20, "node server.js")};
  world.harness.running = {makeSession(5001, "s1", 600, world.harness.time.now())};
  world.start();
  std::unique_ptr<QWidget> leftover(makeLeftoverTab(world.bridge(), nullptr));
  std::unique_ptr<QWidget> sessions(makeSessionsTab(world.bridge(), nullptr));
  layOutPage(*leftover);
  layOutPage(*sessions);
  auto& list = static_cast<SessionList&>(*leftover);
  auto& view = static_cast<SessionsView&>(*sessions);
  EXPECT_FALSE(view.emptyState()->isVisible());
  AnimationOn on;
  world.harness.procs.clear();
  world.harness.running.clear();
  world.rescan();
  ASSERT_NE(list.cleanView(), nullptr);
  ASSERT_TRUE(view.emptyState()->isVisible());
  for (const auto& [ms, scale] : {std::pair{0, 0.92}, std::pair{kListMs / 2, 0.96}}) {
    holdAnimationsAt(*leftover, ms);
    holdAnimationsAt(*sessions, ms);
    EXPECT_NEAR(held(list.cleanView()).first, scale, 2e-3) << ms;
    EXPECT_NEAR(held(view.emptyState()).first, scale, 2e-3) << ms;
    // The list it replaces fades in its place, and only then goes.
    EXPECT_TRUE(view.summaryRow()->isVisible());
  }
  frames(*leftover, "motion-leftover-empty", {kListMs / 3});
  frames(*sessions, "motion-sessions-empty", {kListMs / 3});
  holdAnimationsAt(*sessions, kListMs);
  EXPECT_FALSE(view.summaryRow()->isVisible());
  EXPECT_EQ(view.emptyState()->graphicsEffect(), nullptr);
}

TEST(PanelMotion, AnOpenSessionsCardScalesAsItComes) {
  PanelWorld world;
  world.harness.running = {makeSession(5001, "s1", 600, world.harness.time.now())};
  world.start();
  std::unique_ptr<QWidget> page(makeSessionsTab(world.bridge(), nullptr));
  layOutPage(*page);
  auto& view = static_cast<SessionsView&>(*page);
  AnimationOn on;
  world.harness.running.push_back(makeSession(5002, "s2", std::nullopt, world.harness.time.now(), 60));
  world.rescan();
  ASSERT_NE(view.runningCard(5002), nullptr);
  holdAnimationsAt(*page, 0);
  EXPECT_NEAR(held(view.runningCard(5002)).first, 0.96, 1e-6);
  EXPECT_EQ(held(view.runningCard(5001)).first, 1);
  frames(*page, "motion-sessions-card", {kListMs / 2});
}

TEST(PanelMotion, WhatCanBeFreedRollsItsFiguresUp) {
  PanelWorld world;
  world.harness.worktrees = {makeItem("wt-a", DiskItem::Kind::worktree), makeItem("wt-b", DiskItem::Kind::worktree)};
  world.harness.sizes = {{"/made-up/wt-a", 450 * kMiB}, {"/made-up/wt-b", 200 * kMiB}};
  world.start();
  std::unique_ptr<QWidget> page(makeDiskTab(world.bridge(), nullptr));
  auto& view = static_cast<DiskView&>(*page);
  layOutPage(*page);
  AnimationOn on;
  world.settle();  // the first read: from "Looking…" the title is replaced, not rolled
  RollingText& title = *view.summaryTitle();
  EXPECT_EQ(title.text().toStdString(), "650 MB can be freed");
  EXPECT_FALSE(title.rolling());

  click(*view.row("wt-b")->firstButton());
  click(*view.row("wt-b")->confirmButton());
  world.settle();
  EXPECT_EQ(title.text().toStdString(), "450 MB can be freed");
  ASSERT_TRUE(title.rolling());
  for (const auto& [ms, progress] : {std::pair{0, 0.0}, std::pair{kListMs / 2, 0.5}}) {
    holdAnimationsAt(title, ms);
    EXPECT_NEAR(title.progress(), progress, 1e-3) << ms;
  }
  frames(*page, "motion-disk-roll", {kListMs / 4, kListMs / 2, kListMs * 3 / 4});
  holdAnimationsAt(title, kListMs);
  EXPECT_FALSE(title.rolling());
}

// A scan that starts adds "At least" with no list change, and ends taking it away: those roll too.
TEST(PanelMotion, EveryChangeOfWhatCanBeFreedRollsTheFirstToo) {
  PanelWorld world;
  world.harness.worktrees = {makeItem("wt-a", DiskItem::Kind::worktree)};
  world.harness.sizes = {{"/made-up/wt-a", 1228 * kMiB}};
  world.start();
  std::unique_ptr<QWidget> page(makeDiskTab(world.bridge(), nullptr));
  auto& view = static_cast<DiskView&>(*page);
  layOutPage(*page);
  world.settle();
  RollingText& title = *view.summaryTitle();
  ASSERT_EQ(title.text().toStdString(), "1.2 GB can be freed");
  AnimationOn on;
  struct Step {
    const char* shown;
    bool settle;  // the scan runs to its end, else only the store's change is delivered
  };
  for (const Step step : {Step{"At least 1.2 GB can be freed", false}, Step{"1.2 GB can be freed", true}}) {
    if (step.settle) {
      world.settle();
    } else {
      world.store().refreshDisk();
      QCoreApplication::sendPostedEvents();
    }
    EXPECT_EQ(title.text().toStdString(), step.shown);
    ASSERT_TRUE(title.rolling()) << step.shown;
    for (const auto& [ms, progress] : {std::pair{0, 0.0}, std::pair{kListMs / 2, 0.5}}) {
      holdAnimationsAt(title, ms);
      EXPECT_NEAR(title.progress(), progress, 1e-3) << step.shown << " " << ms;
    }
    frames(*page, step.settle ? "motion-disk-scan-end" : "motion-disk-at-least", {kListMs / 4, kListMs / 2, kListMs * 3 / 4});
    holdAnimationsAt(title, kListMs);
    EXPECT_FALSE(title.rolling());
  }
}

TEST(PanelMotion, ADiskSectionFadesInWithItsFirstItemAndOutWithItsLast) {
  PanelWorld world;
  world.harness.worktrees = {makeItem("wt-a", DiskItem::Kind::worktree)};
  world.harness.sizes = {{"/made-up/wt-a", 450 * kMiB}, {"/made-up/npm", 300 * kMiB}};
  world.start();
  std::unique_ptr<QWidget> page(makeDiskTab(world.bridge(), nullptr));
  auto& view = static_cast<DiskView&>(*page);
  layOutPage(*page);
  world.settle();
  QWidget& worktrees = *view.section(DiskItem::Kind::worktree);
  QWidget& caches = *view.section(DiskItem::Kind::cache);
  EXPECT_TRUE(caches.isHidden());
  AnimationOn on;
  world.harness.caches = {makeItem("npm", DiskItem::Kind::cache)};
  world.store().refreshDisk();
  world.settle();
  click(*view.row("wt-a")->firstButton());
  click(*view.row("wt-a")->confirmButton());
  world.settle();
  holdAnimationsAt(*page, kListMs / 2);
  EXPECT_FALSE(caches.isHidden());
  EXPECT_GT(held(&caches).second, 0);
  EXPECT_LT(held(&caches).second, 1);
  EXPECT_FALSE(worktrees.isHidden());  // fading in its place
  EXPECT_LT(held(&worktrees).second, 1);
  holdAnimationsAt(*page, kListMs);
  EXPECT_TRUE(worktrees.isHidden());
  EXPECT_EQ(caches.graphicsEffect(), nullptr);
}

TEST(PanelMotion, ARowsDetailsOpenAndCloseWithTheChevronsTurn) {
  constexpr int kTurnMs = 150;
  PanelWorld world;
  world.harness.procs = {makeProc(11, "one", false, 600, 1 << 20, "node server.js --port 3000"),
                         makeProc(12, "one", false, 500, 1 << 20, "tail -f log")};
  world.start();
  std::unique_ptr<QWidget> page(makeLeftoverTab(world.bridge(), nullptr));
  auto& list = static_cast<SessionList&>(*page);
  layOutPage(*page);
  AnimationOn on;
  ProcRow& row = *list.cards()[0]->row(11);
  row.toggleExpanded();
  QWidget& details = *row.details();
  ASSERT_TRUE(details.isVisible());
  holdAnimationsAt(*page, 0);
  EXPECT_EQ(details.maximumHeight(), 0);
  EXPECT_EQ(held(&details).second, 0);
  holdAnimationsAt(*page, kTurnMs / 2);
  EXPECT_GT(details.maximumHeight(), 0);
  EXPECT_GT(held(&details).second, 0.5);  // eased out: most of the way at half the time
  EXPECT_LT(held(&details).second, 1);
  frames(*page, "motion-details-open", {kTurnMs / 3, kTurnMs * 2 / 3});
  holdAnimationsAt(*page, kTurnMs);
  EXPECT_EQ(details.maximumHeight(), QWIDGETSIZE_MAX);
  EXPECT_EQ(details.graphicsEffect(), nullptr);

  layOutPage(*page);
  row.toggleExpanded();
  holdAnimationsAt(*page, kTurnMs / 2);
  EXPECT_TRUE(details.isVisible());  // still closing
  EXPECT_LT(held(&details).second, 0.5);
  holdAnimationsAt(*page, kTurnMs);
  EXPECT_FALSE(details.isVisible());
}

TEST(PanelMotion, OnlyTheFiguresThatChangeRoll) {
  struct Case {
    const char* from;
    const char* to;
    TextChange change;
  };
  for (const Case& c : {Case{"650 MB can be freed", "450 MB can be freed", {0, 18}},
                        Case{"At least 1.2 GB can be freed", "At least 1.5 GB can be freed", {11, 16}},
                        Case{"980 MB can be freed", "1.2 GB can be freed", {0, 14}},
                        Case{"At least 2 GB can be freed", "2 GB can be freed", {0, 17}},
                        Case{"9 MB", "9 MB", {4, 0}}})
    EXPECT_EQ(textChange(c.from, c.to), c.change) << c.from << " to " << c.to;
}

// A roll that starts while another runs takes its place: the end of the first ends nothing.
TEST(PanelMotion, ARollStartedDuringAnotherRunsToItsOwnEnd) {
  ensureGuiApp();
  AnimationOn on;
  RollingText title(QFont(), Ink(Hue::Primary));
  title.rollTo(QStringLiteral("650 MB"), false, 0);
  title.rollTo(QStringLiteral("450 MB"), true, 0.2);
  title.rollTo(QStringLiteral("250 MB"), true, 1.0);
  holdAnimationsAt(title, 300);
  EXPECT_TRUE(title.rolling());
  EXPECT_GT(title.progress(), 0);
  EXPECT_LT(title.progress(), 0.5);
  holdAnimationsAt(title, 1000);
  EXPECT_FALSE(title.rolling());
  EXPECT_EQ(title.progress(), 1);
}

// What the screen shows while cards and pages come and go: the fades and scales the widgets are
// told must reach the window, read back from its backing store.

// How far an ease-in-out run of the list animation is at `ms`, from 0 to 1.
double eased(int ms) {
  return ease(kEaseInOut, static_cast<double>(ms) / kListMs);
}

QRect areaIn(const QWidget& page, const QWidget& widget) {
  return QRect(widget.mapTo(&page, QPoint(0, 0)), widget.size());
}

// The window with `page` as it settles at the end of the list animation.
QImage settledFrame(QWidget& page) {
  holdAnimationsAt(page, kListMs);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return onScreen(page);
}

// A page scaled by s about its centre: its drawing's width is s times the settled width.
void expectScaledWidth(const QRect& drawn, const QRect& settled, double scale, int ms) {
  EXPECT_NEAR(drawn.width(), settled.width() * scale, 3) << ms;
  EXPECT_NEAR(drawn.center().x(), settled.center().x(), 2) << ms;
}

TEST(PanelMotionOnScreen, TheLastLeftoverKilledFadesTheListOutWhileTheEmptyPageScalesIn) {
  PanelWorld world;
  world.harness.procs = {makeProc(11, "one", false, 600, 300 << 20, "node server.js")};
  world.start();
  std::unique_ptr<QWidget> page(makeLeftoverTab(world.bridge(), nullptr));
  auto& list = static_cast<SessionList&>(*page);
  showOnScreen(*page);
  const QRect cardArea = areaIn(*page, *list.cards()[0]);
  AnimationOn on;
  list.cards()[0]->killButton()->click();
  QCoreApplication::sendPostedEvents();
  const QImage dimmed = onScreen(*page);  // the card while its process is being killed
  world.settle();
  ASSERT_NE(list.cleanView(), nullptr);
  const QRect pageArea(0, cardArea.bottom() + 1, page->width(), page->height() - cardArea.bottom() - 1);

  std::vector<std::pair<int, QImage>> shown;
  for (const int ms : {0, kListMs / 4, kListMs / 2, kListMs * 3 / 4}) {
    holdAnimationsAt(*page, ms);
    shown.emplace_back(ms, onScreen(*page));
  }
  frames(*page, "motion-leftover-killed", {kListMs / 3, kListMs * 2 / 3});
  const QImage settled = settledFrame(*page);
  const QRect settledPage = drawnBounds(settled, dimmed, pageArea);
  ASSERT_GT(settledPage.width(), 200);
  for (const auto& [ms, frame] : shown) {
    const double t = eased(ms), scale = kPageScale + (1 - kPageScale) * t;
    // The list only fades: what shows of the card is its opacity.
    EXPECT_NEAR(presence(frame, settled, dimmed, cardArea), 1 - t, 0.06) << ms;
    if (ms == 0) continue;  // nothing of the page shows yet
    EXPECT_NEAR(presence(frame, dimmed, settled, pageArea), t * scale * scale, 0.08) << ms;
    expectScaledWidth(drawnBounds(frame, dimmed, pageArea), settledPage, scale, ms);
  }
}

TEST(PanelMotionOnScreen, LeftoversThatArriveScaleTheEmptyPageAwayAndTheCardsIn) {
  PanelWorld world;
  world.start();
  std::unique_ptr<QWidget> page(makeLeftoverTab(world.bridge(), nullptr));
  auto& list = static_cast<SessionList&>(*page);
  const QImage empty = showOnScreen(*page);
  AnimationOn on;
  world.harness.procs = {makeProc(11, "one", false, 600, 1 << 20, "node server.js"),
                         makeProc(21, "two", false, 300, 1 << 20, "tail -f log")};
  world.rescan();
  ASSERT_EQ(list.cards().size(), 2u);
  std::vector<std::pair<int, QImage>> shown;
  for (const int ms : {0, kListMs / 4, kListMs / 2, kListMs * 3 / 4}) {
    holdAnimationsAt(*page, ms);
    shown.emplace_back(ms, onScreen(*page));
  }
  frames(*page, "motion-leftover-arrive", {kListMs / 3, kListMs * 2 / 3});
  const QImage settled = settledFrame(*page);
  const QRect cardsArea = areaIn(*page, *list.cards()[0]) | areaIn(*page, *list.cards()[1]);
  const QRect pageArea(0, cardsArea.bottom() + 1, page->width(), page->height() - cardsArea.bottom() - 1);
  const QRect emptyPage = drawnBounds(empty, settled, pageArea);
  const QRect firstCard = drawnBounds(settled, empty, areaIn(*page, *list.cards()[0]));
  ASSERT_GT(emptyPage.width(), 200);
  for (const auto& [ms, frame] : shown) {
    const double t = eased(ms);
    const double pageScale = 1 - (1 - kPageScale) * t, cardScale = kCardScale + (1 - kCardScale) * t;
    EXPECT_NEAR(presence(frame, settled, empty, pageArea), (1 - t) * pageScale * pageScale, 0.08) << ms;
    if (ms > 0) expectScaledWidth(drawnBounds(frame, settled, pageArea), emptyPage, pageScale, ms);
    // Each card fades in as it grows from 0.96 about its centre, as one added to a shown list does.
    EXPECT_NEAR(presence(frame, empty, settled, cardsArea), t * cardScale * cardScale, 0.06) << ms;
    if (ms > 0) expectScaledWidth(drawnBounds(frame, empty, areaIn(*page, *list.cards()[0])), firstCard, cardScale, ms);
  }
}

// The ended session's card scales to 0.96 about its centre as it fades, drawn whole, over the
// whole list animation: the second of two, and the only one, whose list gives way to the empty
// state meanwhile.
TEST(PanelMotionOnScreen, AnEndedSessionsCardScalesAndFadesWhole) {
  struct Case {
    const char* what;
    std::vector<std::int32_t> open;  // the last one ends
  };
  for (const Case& c : {Case{"the second of two", {5001, 5002}}, Case{"the only one", {5001}}}) {
    PanelWorld world;
    const TimeStamp now = world.harness.time.now();
    for (const std::int32_t pid : c.open)
      world.harness.running.push_back(makeSession(pid, "s" + std::to_string(pid), std::nullopt, now));
    world.start();
    std::unique_ptr<QWidget> page(makeSessionsTab(world.bridge(), nullptr));
    auto& view = static_cast<SessionsView&>(*page);
    showOnScreen(*page);
    const std::int32_t ending = c.open.back();
    RunningSessionCard& last = *view.runningCard(ending);
    const QRect cardArea = areaIn(*page, last);
    AnimationOn on;
    click(*last.killButton());
    click(*last.endButton());
    QCoreApplication::sendPostedEvents();
    const QImage asked = onScreen(*page);
    world.settle();
    ASSERT_EQ(view.runningCard(ending), nullptr) << c.what;
    std::vector<std::pair<int, QImage>> shown;
    for (const int ms : {0, kListMs / 4, kListMs / 2, kListMs * 3 / 4}) {
      holdAnimationsAt(*page, ms);
      shown.emplace_back(ms, onScreen(*page));
    }
    frames(*page, std::string("motion-sessions-ended-") + (c.open.size() == 1 ? "only" : "second"),
           {kListMs / 3, kListMs * 2 / 3});
    const QImage settled = settledFrame(*page);
    const QRect whole = drawnBounds(asked, settled, cardArea);
    ASSERT_GT(whole.height(), 20) << c.what;
    for (const auto& [ms, frame] : shown) {
      const double t = eased(ms), scale = 1 - (1 - kCardScale) * t;
      const QRect drawn = drawnBounds(frame, settled, cardArea);
      // Drawn whole about its centre: no edge cuts it while its room closes.
      EXPECT_NEAR(drawn.height(), whole.height() * scale, 3) << c.what << " " << ms;
      EXPECT_NEAR(drawn.center().y(), whole.center().y(), 2) << c.what << " " << ms;
      EXPECT_NEAR(presence(frame, settled, asked, cardArea), (1 - t) * scale * scale, 0.06) << c.what << " " << ms;
    }
    EXPECT_EQ(view.emptyState()->isVisible(), c.open.size() == 1) << c.what;
  }
}

// The first session to open on "No sessions open" brings its card in as every new card comes: it
// grows from 0.96 about its centre as it fades in, while the empty state scales away.
TEST(PanelMotionOnScreen, TheFirstSessionsCardScalesInOverTheEmptyState) {
  PanelWorld world;
  world.start();
  std::unique_ptr<QWidget> page(makeSessionsTab(world.bridge(), nullptr));
  auto& view = static_cast<SessionsView&>(*page);
  const QImage empty = showOnScreen(*page);
  ASSERT_TRUE(view.emptyState()->isVisible());
  AnimationOn on;
  world.harness.running = {makeSession(5001, "s1", std::nullopt, world.harness.time.now())};
  world.rescan();
  ASSERT_NE(view.runningCard(5001), nullptr);
  std::vector<std::pair<int, QImage>> shown;
  for (const int ms : {0, kListMs / 4, kListMs / 2, kListMs * 3 / 4}) {
    holdAnimationsAt(*page, ms);
    shown.emplace_back(ms, onScreen(*page));
  }
  frames(*page, "motion-sessions-first", {kListMs / 3, kListMs * 2 / 3});
  const QImage settled = settledFrame(*page);
  const QRect cardArea = areaIn(*page, *view.runningCard(5001));
  const QRect card = drawnBounds(settled, empty, cardArea);
  ASSERT_GT(card.width(), 200);
  for (const auto& [ms, frame] : shown) {
    const double t = eased(ms), scale = kCardScale + (1 - kCardScale) * t;
    EXPECT_NEAR(presence(frame, empty, settled, cardArea), t * scale * scale, 0.06) << ms;
    if (ms > 0) expectScaledWidth(drawnBounds(frame, empty, cardArea), card, scale, ms);
  }
  EXPECT_FALSE(view.emptyState()->isVisible());
}

// An opaque widget is painted past the fade of any widget around it (Qt's repaint skips the fade
// there), so no page holds one.
TEST(PanelMotionOnScreen, NoPagePaintsAnOpaqueWidgetAFadeWouldMiss) {
  PanelWorld world;
  world.harness.procs = {makeProc(11, "one", false, 600)};
  world.harness.running = {makeSession(5001, "s1", 600, world.harness.time.now())};
  world.harness.worktrees = {makeItem("wt-a", DiskItem::Kind::worktree)};
  world.start();
  world.store().refreshDisk();
  world.settle();
  for (const PageMaker& make : panelPages([] {})) {
    std::unique_ptr<QWidget> page(make(world.bridge(), nullptr));
    layOutPage(*page);
    for (const QWidget* widget : page->findChildren<QWidget*>()) {
      if (widget->window() != page.get()) continue;  // a popup (a menu's list) is a window of its own
      EXPECT_FALSE(widget->autoFillBackground()) << widget->metaObject()->className();
      EXPECT_FALSE(widget->testAttribute(Qt::WA_OpaquePaintEvent)) << widget->metaObject()->className();
    }
  }
}

}  // namespace
