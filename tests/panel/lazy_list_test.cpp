// Long lists on the Leftover and Sessions tabs: only the cards in view and near it are made, more
// as the view scrolls, the rest wait as room of the height their cards take; what the user opened
// survives refreshes and scrolling; Tab and Backtab walk card by card; the view stays on its card
// when cards above it go.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <memory>

#include "controls/card.h"
#include "controls/pill_button.h"
#include "controls/scroll_column.h"
#include "controls/symbol_button.h"
#include "panel/column_span.h"
#include "panel/content_view.h"
#include "panel/footer_view.h"
#include "panel/proc_row.h"
#include "panel/running_session_card.h"
#include "panel/session_card.h"
#include "panel/session_list.h"
#include "panel/sessions_view.h"
#include "panel/tab_pages.h"
#include "panel_world.h"
#include "support/gui/animation_clock.h"

namespace {

std::string sessionName(int g) {
  return "s" + std::to_string(1000 + g);
}

std::string groupID(int g) {
  return sessionName(g) + "\n";
}

// Group g of `groups` closed sessions, listed in the order of g (the older first), each with
// `perGroup` processes with pids from 10000 + 100 g.
std::vector<Proc> manyLeftovers(int groups, int perGroup) {
  std::vector<Proc> procs;
  for (int g = 0; g < groups; ++g)
    for (int i = 0; i < perGroup; ++i)
      procs.push_back(makeProc(10000 + g * 100 + i, sessionName(g), false, 100000 - g * 10 - i, 1 << 20,
                               "node server.js --port " + std::to_string(3000 + i)));
  return procs;
}

void eraseGroup(PanelWorld& world, int g) {
  std::erase_if(world.harness.procs, [g](const Proc& proc) { return proc.sessionID == sessionName(g); });
}

QScrollBar& bar(const ScrollColumn& scroll) {
  return *scroll.verticalScrollBar();
}

void scrollTo(ScrollColumn& scroll, int value) {
  bar(scroll).setValue(value);
  QCoreApplication::sendPostedEvents();
}

// The card at the top of the view and how far its top lies below the view's.
std::pair<SessionCard*, int> topCard(const SessionList& list) {
  const int top = bar(*list.scrollColumn()).value();
  SessionCard* first = nullptr;
  for (SessionCard* card : list.cards())
    if (card->geometry().bottom() >= top && (!first || card->y() < first->y())) first = card;
  return {first, first ? first->y() - top : 0};
}

// findChildren() tells our widgets apart only by their Qt class.
template <class W>
std::size_t countOf(const QWidget& page) {
  const QList<QWidget*> all = page.findChildren<QWidget*>();
  const auto count = std::count_if(all.begin(), all.end(), [](QWidget* w) { return dynamic_cast<W*>(w) != nullptr; });
  return static_cast<std::size_t>(count);
}

std::vector<QPointer<QWidget>> widgetsUnder(QWidget& page) {
  const QList<QWidget*> all = page.findChildren<QWidget*>();
  return {all.begin(), all.end()};
}

class LongLeftoverList : public testing::Test {
 protected:
  void open(int groups, int perGroup) {
    world.harness.procs = manyLeftovers(groups, perGroup);
    world.start();
    page.reset(makeLeftoverTab(world.bridge(), nullptr));
    layOutPage(*page);
    world.settle();
  }
  SessionList& list() { return static_cast<SessionList&>(*page); }
  ScrollColumn& scroll() { return *list().scrollColumn(); }
  SessionCard* card(int g) { return list().card(groupID(g)); }
  // The groups whose cards are made, in order.
  std::vector<int> made() {
    std::vector<int> groups;
    for (SessionCard* each : list().cards()) groups.push_back(std::stoi(each->group().sessionID.substr(1)) - 1000);
    return groups;
  }

  PanelWorld world;
  std::unique_ptr<QWidget> page;
};

TEST_F(LongLeftoverList, OpensWithOnlyTheCardsNearTheViewAndTheTwoEnds) {
  open(133, 10);
  const std::vector<int> groups = made();
  // A card of ten rows is taller than half the view: the view and half a view below hold three.
  EXPECT_LE(groups.size(), 5u);
  ASSERT_GE(groups.size(), 3u);
  EXPECT_EQ(std::vector<int>(groups.begin(), groups.begin() + 2), (std::vector<int>{0, 1}));
  EXPECT_EQ(groups.back(), 132);  // Backtab from the footer comes in here
  EXPECT_EQ(card(60), nullptr);
  EXPECT_LE(countOf<ProcRow>(*page), 50u);
}

TEST_F(LongLeftoverList, ScrollingToTheEndMakesTheLastCardsAndLetsTheFarOnesGo) {
  open(133, 10);
  QPointer<SessionCard> second = card(1);
  scrollTo(scroll(), bar(scroll()).maximum());
  ASSERT_NE(card(132), nullptr);
  ASSERT_NE(card(131), nullptr);
  EXPECT_TRUE(card(132)->isVisible());
  EXPECT_FALSE(second);  // far behind the view, holding nothing
  EXPECT_NE(card(0), nullptr);  // Tab from the tab bar comes in here
  EXPECT_LE(list().cards().size(), 8u);
  // The view reaches the last card's bottom.
  EXPECT_EQ(card(132)->geometry().bottom() + 1 + 12, bar(scroll()).value() + scroll().viewport()->height());
}

// The room a card not made takes is the room its card takes once made: the scroll bar keeps its
// length while the view walks the list and the cards replace their rooms.
TEST_F(LongLeftoverList, TheScrollBarKeepsItsLengthAsCardsReplaceTheirRooms) {
  open(60, 3);
  const int length = bar(scroll()).maximum();
  ASSERT_GT(length, 3000);
  for (int value = 0; value < length; value += 300) {
    scrollTo(scroll(), value);
    EXPECT_EQ(bar(scroll()).maximum(), length) << value;
    EXPECT_EQ(bar(scroll()).value(), value);
  }
}

// One process, a title, ten processes, a worktree, and all protected (no kill button).
TEST_F(LongLeftoverList, ACardTakesTheHeightItsGroupGaveIt) {
  std::vector<Proc> procs = manyLeftovers(2, 1);
  const std::vector<Proc> ten = manyLeftovers(3, 10);
  procs.insert(procs.end(), ten.end() - 10, ten.end());
  for (int i = 0; i < 3; ++i)
    procs.push_back(withWorktree(makeProc(20000 + i, "wt", false, 50), "/home/me/src/shop/.claude/worktrees/a", "a"));
  procs.push_back(makeProc(21000, "lima", false, 40, 0, "limactl start"));
  world.harness.procs = procs;
  world.harness.looks["s1001"] = {"shop", "Fix the cart total and its rounding in every currency"};
  world.start();
  page.reset(makeLeftoverTab(world.bridge(), nullptr));
  layOutPage(*page, 1200);
  const SessionCard::Heights heights = SessionCard::heights();
  ASSERT_EQ(list().cards().size(), 5u);
  EXPECT_TRUE(list().card("lima\n")->killButton()->isHidden());
  for (SessionCard* each : list().cards()) EXPECT_EQ(each->height(), heights.of(each->group())) << each->group().id;
}

TEST_F(LongLeftoverList, ARefreshKeepsWhatTheUserOpenedWhereverTheViewGoes) {
  open(60, 3);
  scrollTo(scroll(), bar(scroll()).maximum() / 2);
  SessionCard* top = topCard(list()).first;
  ASSERT_NE(top, nullptr);
  const int g = std::stoi(top->group().sessionID.substr(1)) - 1000;
  ProcRow* unfolded = top->rows()[1];
  unfolded->toggleExpanded();
  ProcRow* hovered = card(g + 1)->rows()[0];
  hover(*hovered, true);

  // Only ages changed: nothing is made and nothing dropped.
  const std::vector<QPointer<QWidget>> before = widgetsUnder(*page);
  for (Proc& proc : world.harness.procs) proc.age += 30;
  world.rescan();
  EXPECT_EQ(widgetsUnder(*page), before);
  EXPECT_TRUE(unfolded->expanded());
  EXPECT_TRUE(hovered->hovering());

  // A group far away goes and another comes; the view goes to the end and back.
  eraseGroup(world, 2);
  world.harness.procs.push_back(makeProc(90000, sessionName(80), false, 10));
  world.rescan();
  hover(*hovered, false);
  QPointer<ProcRow> kept = unfolded;
  scrollTo(scroll(), bar(scroll()).maximum());
  scrollTo(scroll(), 0);
  ASSERT_TRUE(kept);
  EXPECT_EQ(card(g)->rows()[1], kept.data());
  EXPECT_TRUE(kept->expanded());
}

// A card kept out of view is shown what changed once it comes near the view again.
TEST_F(LongLeftoverList, ACardOutOfViewCatchesUpWhenItComesBack) {
  open(60, 3);
  scrollTo(scroll(), bar(scroll()).maximum() / 2);
  SessionCard* held = topCard(list()).first;
  held->rows()[0]->toggleExpanded();  // so that the card is kept while the view is away
  const std::int32_t pid = held->rows()[0]->proc().pid;
  scrollTo(scroll(), 0);
  for (Proc& proc : world.harness.procs)
    if (proc.pid == pid) proc.memory = kHeavyProcessBytes;
  world.rescan();
  EXPECT_FALSE(held->row(pid)->line().heavy);  // nobody sees it yet
  scrollTo(scroll(), bar(scroll()).maximum() / 2);
  EXPECT_TRUE(held->row(pid)->line().heavy);
}

// The view stays on the card at its top when cards above it go: one never made, one made and kept
// just above the view. With animation on, neither folds away: nobody would see it.
TEST_F(LongLeftoverList, TheViewStaysOnItsCardWhenCardsAboveItGo) {
  open(60, 3);
  scrollTo(scroll(), bar(scroll()).maximum() / 2);
  const auto [top, offset] = topCard(list());
  ASSERT_NE(top, nullptr);
  const int g = std::stoi(top->group().sessionID.substr(1)) - 1000;
  QPointer<SessionCard> above = card(g - 1);
  ASSERT_TRUE(above);
  ASSERT_LT(above->geometry().bottom(), bar(scroll()).value());
  ASSERT_EQ(card(3), nullptr);
  AnimationOn on;
  eraseGroup(world, 3);
  eraseGroup(world, g - 1);
  world.rescan();
  EXPECT_FALSE(above);
  EXPECT_EQ(topCard(list()), std::make_pair(top, offset));
}

TEST_F(LongLeftoverList, AtTheTopTheViewStaysAtTheTopAndShowsACardThatComesFirst) {
  open(60, 3);
  world.harness.procs.push_back(makeProc(90000, "s0999", false, 200000));
  world.rescan();
  EXPECT_EQ(bar(scroll()).value(), 0);
  ASSERT_NE(list().card("s0999\n"), nullptr);
  EXPECT_EQ(list().card("s0999\n")->y(), 0);
}

TEST(LongSessionsList, MakesOnlyTheCardsNearTheView) {
  PanelWorld world;
  const TimeStamp now = world.harness.time.now();
  for (int s = 0; s < 40; ++s) {
    RunningSession session = makeSession(5000 + s, "open" + std::to_string(s), std::nullopt, now, 3000 - s);
    for (int i = 0; i < 4; ++i) session.procs.push_back(makeProc(6000 + s * 10 + i, session.sessionID.value(), true));
    world.harness.running.push_back(session);
  }
  world.harness.procs = manyLeftovers(20, 5);
  for (Proc& proc : world.harness.procs) proc.sessionAlive = true;
  world.start();
  std::unique_ptr<QWidget> page(makeSessionsTab(world.bridge(), nullptr));
  layOutPage(*page);
  world.settle();
  auto& view = static_cast<SessionsView&>(*page);
  EXPECT_LE(countOf<RunningSessionCard>(*page), 6u);
  EXPECT_NE(view.runningCard(5000), nullptr);
  EXPECT_EQ(view.runningCard(5030), nullptr);
  EXPECT_NE(view.liveCard(groupID(19)), nullptr);  // the last card

  // A question survives refreshes and the view going to the end and back.
  RunningSessionCard& first = *view.runningCard(5000);
  click(*first.killButton());
  ASSERT_TRUE(first.confirming());
  for (RunningSession& session : world.harness.running) session.process.age += 30;
  world.rescan();
  scrollTo(*view.scrollColumn(), bar(*view.scrollColumn()).maximum());
  EXPECT_NE(view.liveCard(groupID(18)), nullptr);
  EXPECT_EQ(view.runningCard(5001), nullptr);
  world.rescan();
  scrollTo(*view.scrollColumn(), 0);
  ASSERT_EQ(view.runningCard(5000), &first);
  EXPECT_TRUE(first.confirming());
}

TEST(LongSessionsList, ACardTakesTheHeightItsSessionGaveIt) {
  PanelWorld world;
  const TimeStamp now = world.harness.time.now();
  RunningSession bare = makeSession(5001, "a", std::nullopt, now);
  RunningSession busy = makeSession(5002, "b", 600, now);
  busy.procs = {makeProc(31, "b", true), makeProc(32, "b", true),
                withWorktree(makeProc(33, "b", true), "/made-up/wt-a", "wt-a"),
                withWorktree(makeProc(34, "b", true), "/made-up/wt-b", "wt-b")};
  world.harness.running = {bare, busy};
  world.start();
  std::unique_ptr<QWidget> page(makeSessionsTab(world.bridge(), nullptr));
  layOutPage(*page);
  auto& view = static_cast<SessionsView&>(*page);
  for (const RunningSession& session : world.store().sessions())
    EXPECT_EQ(view.runningCard(session.process.pid)->height(), RunningSessionCard::heightOf(session))
        << session.process.pid;
}

// The controls a stop belongs to, told apart by what they stand for rather than by address: a card
// far behind the walk is let go and made again when the walk comes back.
std::string stopName(const QWidget* stop) {
  if (!stop) return "nothing";
  for (const QWidget* up = stop; up; up = up->parentWidget())
    if (const auto* card = dynamic_cast<const SessionCard*>(up)) {
      if (stop == card->killButton()) return card->group().id + " kill";
      for (const ProcRow* row : card->rows()) {
        if (stop == row->lineView()) return std::to_string(row->proc().pid) + " line";
        if (stop == row->killMark()) return std::to_string(row->proc().pid) + " mark";
      }
    }
  return std::to_string(reinterpret_cast<std::uintptr_t>(stop));
}

class LongListKeyboard : public testing::Test {
 protected:
  void open(int groups, int perGroup) {
    ensureGuiApp();
    world.harness.procs = manyLeftovers(groups, perGroup);
    world.start();
    view = std::make_unique<ContentView>(world.bridge(), panelPages([] {}));
    world.showActive(*view);
    ASSERT_TRUE(view->isActiveWindow());
  }
  void TearDown() override { view.reset(); }
  SessionList& list() { return *static_cast<SessionList*>(view->page()); }
  static QWidget* focus() { return QApplication::focusWidget(); }
  void press(bool next) {
    QTest::keyClick(focus() ? focus() : view.get(), next ? Qt::Key_Tab : Qt::Key_Backtab);
    world.settle();
  }
  bool shows(const QWidget& control) {
    const QRect area(control.mapTo(view.get(), QPoint(0, 0)), control.size());
    const QRect page(list().scrollColumn()->viewport()->mapTo(view.get(), QPoint(0, 0)),
                     list().scrollColumn()->viewport()->size());
    return page.contains(area);
  }

  PanelWorld world;
  std::unique_ptr<ContentView> view;
};

TEST_F(LongListKeyboard, BacktabFromTheFooterComesIntoTheLastCard) {
  open(133, 10);
  view->footer()->killAllButton()->setFocus(Qt::TabFocusReason);
  world.settle();
  press(false);
  SessionCard* last = list().card(groupID(132));
  ASSERT_NE(last, nullptr);
  EXPECT_EQ(focus(), last->rows().back()->killMark());
  EXPECT_TRUE(shows(*focus()));
}

TEST_F(LongListKeyboard, TabGoesFromTheLastCardMadeIntoTheNextAndBacktabIntoTheOneBefore) {
  open(133, 10);
  std::vector<SessionCard*> cards = list().cards();
  ASSERT_GE(cards.size(), 3u);
  // The last card near the view, before the last of the list.
  SessionCard* near = cards[cards.size() - 2];
  const int g = std::stoi(near->group().sessionID.substr(1)) - 1000;
  ASSERT_EQ(list().card(groupID(g + 1)), nullptr);
  near->rows().back()->lineView()->setFocus(Qt::TabFocusReason);
  world.settle();
  press(true);
  ASSERT_EQ(focus(), near->rows().back()->killMark());
  press(true);
  SessionCard* next = list().card(groupID(g + 1));
  ASSERT_NE(next, nullptr);
  EXPECT_EQ(focus(), next->killButton());
  EXPECT_TRUE(shows(*next->killButton()));

  // At the end of the list, Backtab from the first card near the view goes into the one before.
  list().scrollColumn()->verticalScrollBar()->setValue(list().scrollColumn()->verticalScrollBar()->maximum());
  world.settle();
  cards = list().cards();
  // The first card near the view; the list's first card is always made.
  SessionCard* first = *std::find_if(cards.begin(), cards.end(), [](SessionCard* each) {
    return std::stoi(each->group().sessionID.substr(1)) - 1000 > 100;
  });
  const int f = std::stoi(first->group().sessionID.substr(1)) - 1000;
  ASSERT_EQ(list().card(groupID(f - 1)), nullptr);
  first->killButton()->setFocus(Qt::TabFocusReason);
  world.settle();
  press(false);
  SessionCard* before = list().card(groupID(f - 1));
  ASSERT_NE(before, nullptr);
  EXPECT_TRUE(before->isAncestorOf(focus()));
  EXPECT_TRUE(shows(*focus()));
}

// A round of Tab meets every card's controls in order, and Backtab the same stops reversed, though
// cards far behind are let go on the way and made again.
TEST_F(LongListKeyboard, TabAndBacktabWalkEveryCardOfAListLongerThanWhatIsMade) {
  open(40, 1);
  ASSERT_LT(list().cards().size(), 20u);
  // Named as they are met: the cards far behind are gone by the end.
  std::vector<std::string> forward, back;
  for (int i = 0; i < 300; ++i) {
    press(true);
    const std::string name = stopName(focus());
    if (!forward.empty() && name == forward.front()) break;
    forward.push_back(name);
  }
  for (std::size_t i = 0; i < forward.size(); ++i) {
    press(false);
    back.push_back(stopName(focus()));
  }
  std::vector<std::string> kills;
  for (const std::string& name : forward)
    if (name.ends_with(" kill")) kills.push_back(name);
  std::vector<std::string> expected;
  for (int g = 0; g < 40; ++g) expected.push_back(groupID(g) + " kill");
  EXPECT_EQ(kills, expected);
  EXPECT_EQ(back, std::vector<std::string>(forward.rbegin(), forward.rend()));
  EXPECT_LT(list().cards().size(), 30u);
  EXPECT_EQ(forward.back(), stopName(view->footer()->quitButton()));
}

TEST(ColumnSpan, TopsAndTheItemsWithinABand) {
  const std::vector<int> heights{100, 50, 200, 30};
  const std::vector<int> tops = columnTops(heights, 10);
  EXPECT_EQ(tops, (std::vector<int>{0, 110, 170, 380, 410}));
  struct Case {
    int from, to;
    ColumnSpan span;
  };
  for (const Case& c : {Case{0, 1, {0, 1}}, Case{100, 110, {1, 1}}, Case{99, 111, {0, 2}}, Case{150, 400, {1, 4}},
                        Case{-500, -1, {0, 0}}, Case{500, 900, {4, 4}}, Case{200, 200, {0, 0}}})
    EXPECT_EQ(itemsWithin(tops, heights, c.from, c.to), c.span) << c.from << " " << c.to;
  EXPECT_EQ(columnTops({}, 10), std::vector<int>{0});
  EXPECT_EQ(itemsWithin({0}, {}, 0, 100), ColumnSpan{});
}

}  // namespace

// Wherever the view is, what shows in it is cards, never the room of cards not made. Pictures of
// both tabs at the top, in the middle and at the end go to $TAVLIN_PICTURES when that is set.
TEST(LongListPictures, TheViewShowsCardsWhereverItIs) {
  PanelWorld world;
  const TimeStamp now = world.harness.time.now();
  for (int s = 0; s < 40; ++s) {
    const std::optional<std::int64_t> idle = s % 3 == 0 ? std::optional<std::int64_t>(600 + s) : std::nullopt;
    RunningSession session = makeSession(5000 + s, "open" + std::to_string(s), idle, now, 3000 - s);
    session.title = "Tidy the checkout tests " + std::to_string(s);
    for (int i = 0; i < 4; ++i)
      session.procs.push_back(makeProc(6000 + s * 10 + i, session.sessionID.value(), true, 900, 40 << 20,
                                       "vite --port " + std::to_string(5173 + i)));
    world.harness.running.push_back(session);
  }
  world.harness.procs = manyLeftovers(133, 10);
  for (int g = 0; g < 20; ++g)
    for (int i = 0; i < 5; ++i)
      world.harness.procs.push_back(makeProc(50000 + g * 10 + i, "live" + std::to_string(g), true, 900, 8 << 20));
  world.start();
  ContentView view(world.bridge(), panelPages([] {}));
  for (const ContentView::Tab tab : {ContentView::Tab::orphans, ContentView::Tab::sessions}) {
    view.selectTab(tab);
    world.settle();
    layOutPage(view, ContentView::kHeight);
    ScrollColumn& scroll = tab == ContentView::Tab::orphans ? *static_cast<SessionList*>(view.page())->scrollColumn()
                                                             : *static_cast<SessionsView*>(view.page())->scrollColumn();
    const std::string name = tab == ContentView::Tab::orphans ? "long-leftover" : "long-sessions";
    for (const auto& [where, value] : {std::pair{"top", 0}, std::pair{"middle", bar(scroll).maximum() / 2},
                                       std::pair{"end", bar(scroll).maximum()}}) {
      scrollTo(scroll, value);
      picture(view, name + "-" + where, ContentView::kHeight);
      const QRect shown(0, bar(scroll).value(), scroll.viewport()->width(), scroll.viewport()->height());
      for (const QObject* child : scroll.content()->children()) {
        const auto* widget = qobject_cast<const QWidget*>(child);
        if (!widget || !widget->isVisible() || dynamic_cast<const CardFrame*>(widget)) continue;
        EXPECT_FALSE(widget->geometry().intersects(shown)) << name << " " << where;
      }
    }
  }
}
