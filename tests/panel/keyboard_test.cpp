// The panel from the keyboard alone: Tab walks every control that acts, in the order the panel is
// read; Space and Return act; the focus ring shows after keyboard use and never after a click.
// Pictures of a focused tab and a focused pill go to $TAVLIN_PICTURES when that is set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>
#include <memory>
#include <typeinfo>

#include "controls/focus_ring.h"
#include "controls/icon_button.h"
#include "controls/pill_button.h"
#include "controls/stepper.h"
#include "controls/symbol_button.h"
#include "controls/tab_button.h"
#include "controls/theme.h"
#include "controls/toggle_switch.h"
#include "controls/widget_picture.h"
#include "panel/chip.h"
#include "panel/content_view.h"
#include "panel/footer_view.h"
#include "panel/panel_header.h"
#include "panel/panel_tab_bar.h"
#include "panel/proc_row.h"
#include "panel/session_card.h"
#include "panel/session_list.h"
#include "panel/sessions_view.h"
#include "panel/tab_pages.h"
#include "panel_world.h"
#include "support/gui/focus_rings.h"
#include "support/gui/gui_app.h"
#include "support/gui/tab_walk.h"
#include "support/sizes.h"

namespace {

using Tab = ContentView::Tab;

class PanelKeyboard : public testing::Test {
 protected:
  void SetUp() override {
    ensureGuiApp();
    world.harness.procs = {makeProc(11, "one", false, 600, 1 << 20, "node server.js"),
                           makeProc(12, "one", false, 500, 1 << 20, "vite --port 5173")};
    world.start();
    view = std::make_unique<ContentView>(world.bridge(), panelPages([] {}));
    world.showActive(*view);
    ASSERT_TRUE(view->isActiveWindow());
  }
  void TearDown() override { view.reset(); }

  static constexpr Tab kTabs[] = {Tab::orphans, Tab::sessions, Tab::disk, Tab::settings, Tab::about};

  // Something to reach on every page: an open session with a background process, a disk item, a
  // limit that shows the stepper, and a leftover row unfolded to its copy buttons.
  void fillEveryPage() {
    RunningSession session = makeSession(5001, "s1", std::nullopt, world.harness.time.now());
    session.procs = {makeProc(31, "s1", true, 600, 1 << 20, "vite --port 5173")};
    world.harness.running = {session};
    world.harness.worktrees = {makeItem("wt-a", DiskItem::Kind::worktree)};
    world.harness.sizes = {{"/made-up/wt-a", 450 * kMiB}};
    world.store().setIdleLimitMinutes(90);
    world.rescan();
    world.store().refreshDisk();
    world.settle();
    row(11).toggleExpanded();
  }
  // The tab shown, with nothing focused.
  void openFresh(Tab tab) {
    view->selectTab(tab);
    world.settle();
    if (focus()) focus()->clearFocus();
  }
  static std::string className(const QWidget& widget) {
    return typeid(widget).name();
  }
  void savePicture(const std::string& name) {
    const QString folder = qEnvironmentVariable("TAVLIN_PICTURES");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    const QPalette before = view->palette();
    for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
      view->setPalette(paletteFor(appearance));
      renderWidget(*view, 2).save(folder + "/" + QString::fromStdString(name) +
                                  (appearance == Appearance::Light ? "-light.png" : "-dark.png"));
    }
    view->setPalette(before);
  }

  static QWidget* focus() { return QApplication::focusWidget(); }
  void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(focus() ? focus() : view.get(), static_cast<Qt::Key>(key), modifiers);
    world.settle();
  }
  // Tabs until `target` has the focus; false when a whole round misses it.
  bool tabTo(const QWidget* target) {
    for (int i = 0; i < 80 && focus() != target; ++i) press(Qt::Key_Tab);
    return focus() == target;
  }
  // Every ring in the panel that shows.
  int ringsShown() const {
    int shown = 0;
    for (const QWidget* widget : view->findChildren<QWidget*>())
      if (const auto* ring = dynamic_cast<const FocusRing*>(widget)) shown += ring->isVisible() ? 1 : 0;
    return shown;
  }
  SessionCard& card() { return *static_cast<SessionList*>(view->page())->card("one\n"); }
  ProcRow& row(std::int32_t pid) { return *card().row(pid); }
  TabButton* tabButton(Tab tab) { return view->tabBar()->button(tab); }
  SessionsView& sessions() { return *static_cast<SessionsView*>(view->page()); }

  PanelWorld world;
  std::unique_ptr<ContentView> view;
};

TEST_F(PanelKeyboard, TabWalksEveryControlAsThePanelIsReadAndBacktabWalksBack) {
  // A focused line shows its kill mark, as the pointer would, so the mark is the next stop.
  const std::vector<QWidget*> expected{view->header()->refreshButton(),
                                       tabButton(Tab::orphans),
                                       tabButton(Tab::sessions),
                                       tabButton(Tab::disk),
                                       tabButton(Tab::settings),
                                       tabButton(Tab::about),
                                       card().killButton(),
                                       row(11).lineView(),
                                       row(11).killMark(),
                                       row(12).lineView(),
                                       row(12).killMark(),
                                       view->footer()->killAllButton(),
                                       view->footer()->quitButton()};
  std::vector<QWidget*> walked;
  for (std::size_t i = 0; i < expected.size() + 1; ++i) {
    press(Qt::Key_Tab);
    walked.push_back(focus());
    EXPECT_TRUE(focus() && ringShows(*focus())) << i;
    EXPECT_EQ(ringsShown(), 1) << i;
  }
  std::vector<QWidget*> round = expected;
  round.push_back(expected.front());  // round at the end
  EXPECT_EQ(walked, round);

  // Backwards every stop comes again, a kill mark before its line as it comes after it going on.
  std::vector<QWidget*> back;
  for (std::size_t i = 0; i < expected.size(); ++i) {
    press(Qt::Key_Backtab);
    back.push_back(focus());
    EXPECT_TRUE(focus() && ringShows(*focus())) << i;
  }
  EXPECT_EQ(back, reversed(expected));
}

// Every page, with a session whose background process has a row, disk items and an unfolded row
// with its copy buttons: Backtab meets exactly the stops Tab met, in reverse.
TEST_F(PanelKeyboard, BacktabWalksEveryPageExactlyAsTabWalksItReversed) {
  fillEveryPage();
  for (const Tab tab : kTabs) {
    openFresh(tab);
    const TabWalk walk = walkRoundAndBack([this](bool next) { press(next ? Qt::Key_Tab : Qt::Key_Backtab); });
    ASSERT_GE(walk.forward.size(), 7u) << static_cast<int>(tab);
    EXPECT_EQ(walk.back, reversed(walk.forward)) << static_cast<int>(tab);
  }
}

// Wherever a control sits (a row of chips, beside a value, at a pattern's end, in a process's
// details, in a card), its ring shows whole on all four sides. Pictures of every ring go to
// $TAVLIN_PICTURES when that is set.
TEST_F(PanelKeyboard, EveryFocusRingIsWholeOnAllFourSides) {
  fillEveryPage();
  for (const Tab tab : kTabs) {
    openFresh(tab);
    int rings = 0;
    for (int i = 0; i < 80; ++i) {
      press(Qt::Key_Tab);
      QWidget* control = focus();
      if (control == view->header()->refreshButton() && rings > 0) break;
      if (!control || !focusRingOf(*control)) continue;  // a text field or a menu draws its own
      ++rings;
      const std::vector<std::string> cut = ringSidesCut(*view, *control);
      EXPECT_TRUE(cut.empty()) << static_cast<int>(tab) << " " << className(*control) << " " << control->x() << ","
                               << control->y() << " cut at " << (cut.empty() ? "" : cut.front());
      savePicture("focus-ring-" + std::to_string(static_cast<int>(tab)) + "-" + std::to_string(i));
    }
    EXPECT_GE(rings, 8) << static_cast<int>(tab);
  }
}

TEST_F(PanelKeyboard, SpaceAndReturnActOnTheFocusedControl) {
  struct Case {
    const char* what;
    int key;
    std::function<QWidget*()> control;
    std::function<bool()> acted;
  };
  const int scans = world.harness.scans;
  for (const Case& c : std::initializer_list<Case>{
           {"Return on refresh scans", Qt::Key_Return, [this] { return view->header()->refreshButton(); },
            [&] { return world.harness.scans > scans; }},
           {"Return on a line unfolds it", Qt::Key_Return, [this] { return row(11).lineView(); },
            [this] { return row(11).expanded(); }},
           {"Space on the line folds it", Qt::Key_Space, [this] { return row(11).lineView(); },
            [this] { return !row(11).expanded(); }},
           {"Space on Kill all leftovers asks", Qt::Key_Space, [this] { return view->footer()->killAllButton(); },
            [this] { return view->footer()->confirming(); }},
           {"Return on Cancel drops the question", Qt::Key_Return, [this] { return view->footer()->cancelButton(); },
            [this] { return !view->footer()->confirming(); }},
           {"Space on a kill mark kills its process", Qt::Key_Space, [this] { return row(12).killMark(); },
            [this] { return !world.harness.signalled.empty(); }},
           {"Space on a tab selects it", Qt::Key_Space, [this] { return tabButton(Tab::disk); },
            [this] { return view->tab() == Tab::disk; }},
           {"Return on a tab selects it", Qt::Key_Return, [this] { return tabButton(Tab::sessions); },
            [this] { return view->tab() == Tab::sessions; }},
       }) {
    QWidget* control = c.control();
    ASSERT_TRUE(tabTo(control)) << c.what;
    EXPECT_FALSE(c.acted()) << c.what;
    press(c.key);
    EXPECT_TRUE(c.acted()) << c.what;
  }

  // The stepper of a custom limit steps on Up and Down.
  ASSERT_TRUE(tabTo(sessions().chips().back()));
  press(Qt::Key_Space);
  ASSERT_TRUE(sessions().customizing());
  const std::int64_t limit = world.store().idleLimitMinutes();
  ASSERT_TRUE(tabTo(sessions().stepper()));
  press(Qt::Key_Up);
  EXPECT_EQ(world.store().idleLimitMinutes(), limit + 15);
  press(Qt::Key_Down);
  EXPECT_EQ(world.store().idleLimitMinutes(), limit);
}

TEST_F(PanelKeyboard, TheTwoClickKillKeepsTheKeyboardOnItsButtons) {
  FooterView& footer = *view->footer();
  ASSERT_TRUE(tabTo(footer.killAllButton()));
  press(Qt::Key_Space);
  ASSERT_TRUE(footer.confirming());
  // The question's safe answer takes the focus, not whatever follows the footer.
  EXPECT_EQ(focus(), footer.cancelButton());
  EXPECT_TRUE(ringShows(*footer.cancelButton()));
  press(Qt::Key_Tab);
  EXPECT_EQ(focus(), footer.killThemButton());
  press(Qt::Key_Backtab);
  press(Qt::Key_Space);
  EXPECT_FALSE(footer.confirming());
  EXPECT_EQ(focus(), footer.killAllButton());
  EXPECT_TRUE(ringShows(*footer.killAllButton()));
  EXPECT_TRUE(world.harness.signalled.empty());
}

TEST_F(PanelKeyboard, AClickShowsNoRingAndTheNextTabDoes) {
  view->selectTab(Tab::sessions);
  world.settle();
  const std::vector<Chip*> chips = sessions().chips();
  ASSERT_GE(chips.size(), 3u);
  struct Case {
    const char* how;
    QWidget* keyboardOn;  // where Tab put the focus before the click
    Chip* clicked;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"a chip clicked with nothing focused", nullptr, chips[1]},
           {"another chip clicked while the keyboard is on one", chips[0], chips[1]},
           {"the chip the keyboard is on clicked", chips[0], chips[0]},
           {"a chip clicked while the keyboard is on a tab", tabButton(Tab::sessions), chips[2]},
       }) {
    if (focus()) focus()->clearFocus();
    if (c.keyboardOn) {
      ASSERT_TRUE(tabTo(c.keyboardOn)) << c.how;
      ASSERT_TRUE(ringShows(*c.keyboardOn)) << c.how;
    }
    QTest::mouseClick(c.clicked, Qt::LeftButton, {}, c.clicked->rect().center());
    world.settle();
    EXPECT_TRUE(c.clicked->selected()) << c.how;
    EXPECT_EQ(ringsShown(), 0) << c.how;

    press(Qt::Key_Tab);
    ASSERT_NE(focus(), nullptr) << c.how;
    EXPECT_TRUE(ringShows(*focus())) << c.how;
    EXPECT_EQ(ringsShown(), 1) << c.how;
  }
}

TEST_F(PanelKeyboard, EveryPageIsWalkedInReadingOrder) {
  // Each page's stops lie top to bottom, and on one line left to right, between the tab bar and
  // the footer.
  for (const Tab tab : {Tab::orphans, Tab::sessions, Tab::disk, Tab::settings, Tab::about}) {
    view->selectTab(tab);
    world.settle();
    if (focus()) focus()->clearFocus();
    std::vector<QWidget*> walked;
    for (int i = 0; i < 80; ++i) {
      press(Qt::Key_Tab);
      if (!walked.empty() && focus() == walked.front()) break;
      walked.push_back(focus());
    }
    ASSERT_GE(walked.size(), 7u) << static_cast<int>(tab);
    EXPECT_EQ(walked[0], view->header()->refreshButton());
    EXPECT_EQ(walked[1], tabButton(Tab::orphans));
    EXPECT_EQ(walked.back(), view->footer()->quitButton());
    QPoint last(-1, -1);
    for (std::size_t i = 6; i + 1 < walked.size(); ++i) {
      QWidget* stop = walked[i];
      if (stop == view->footer()->killAllButton()) continue;
      ASSERT_TRUE(view->page()->isAncestorOf(stop)) << static_cast<int>(tab) << " stop " << i;
      const QRect box(stop->mapTo(view.get(), QPoint(0, 0)), stop->size());
      const bool sameLine = last.y() >= box.top() && last.y() <= box.bottom();
      EXPECT_TRUE(sameLine ? box.left() > last.x() : box.center().y() > last.y())
          << static_cast<int>(tab) << " stop " << i << " " << stop->metaObject()->className();
      last = box.center();
      last.setX(box.left());
    }
  }
}

TEST_F(PanelKeyboard, PicturesOfAFocusedTabAndAFocusedPill) {
  struct Shot {
    const char* name;
    QWidget* control;
  };
  for (const Shot& shot : std::initializer_list<Shot>{{"keyboard-focused-tab", tabButton(Tab::sessions)},
                                                       {"keyboard-focused-pill", card().killButton()}}) {
    ASSERT_TRUE(tabTo(shot.control)) << shot.name;
    ASSERT_TRUE(ringShows(*shot.control)) << shot.name;
    const QImage image = renderWidget(*view, 2);
    // The ring's accent shows just outside the pill and just inside the tab.
    const QRect box(shot.control->mapTo(view.get(), QPoint(0, 0)), shot.control->size());
    const QPoint edge = shot.control == card().killButton() ? QPoint(box.center().x(), box.top() - 1)
                                                            : QPoint(box.center().x(), box.top() + 1);
    const QColor ring = image.pixelColor(edge * 2);
    EXPECT_GT(ring.blue(), ring.red()) << shot.name;
    if (const QString folder = qEnvironmentVariable("TAVLIN_PICTURES"); !folder.isEmpty()) {
      QDir().mkpath(folder);
      image.save(folder + "/" + shot.name + ".png");
    }
  }
}

}  // namespace
