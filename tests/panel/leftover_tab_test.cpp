// The Leftover tab over a store in a fixed state: rows, their details and kills, the cards' kill
// buttons, the empty page, and what a refresh keeps.
#include <gtest/gtest.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QTest>
#include <memory>
#include <algorithm>

#include "controls/animation.h"
#include "controls/doll_view.h"
#include "controls/pill_button.h"
#include "controls/scroll_column.h"
#include "controls/spinner.h"
#include "controls/symbol_button.h"
#include "controls/text_view.h"
#include "panel/clean_view.h"
#include "panel/detail_line.h"
#include "panel/proc_details.h"
#include "panel/proc_row.h"
#include "panel/session_card.h"
#include "panel/session_list.h"
#include "panel/tab_pages.h"
#include "panel_world.h"
#include "support/gui/animation_clock.h"
#include "support/gui/gui_app.h"

namespace {

// Far past the tick's time: only a tick that never resets fails to reach it.
constexpr int kTickLimitMs = DetailLine::kCopiedMs + 5000;

// Guarded pointers: a widget deleted and another made at its address do not look the same.
std::vector<QPointer<QWidget>> descendants(QWidget& page) {
  // findChildren searches every level below the page by default, so rows, detail lines and their
  // buttons inside each card are all listed; comparing two such lists in order catches both a
  // widget dropped and a widget newly made.
  const QList<QWidget*> all = page.findChildren<QWidget*>();
  return {all.begin(), all.end()};
}

// Two closed groups: "one" holds pids 11 to 13 and "two" holds pid 21. Each gets its own card on a
// tab laid out once in SetUp.
class LeftoverTab : public testing::Test {
 protected:
  void SetUp() override {
    // Ages are in seconds as the PID detail shows them: 600 reads "running 10m", and 400 plus the
    // 30 added in a refresh is 430, which reads "running 7m".
    world.harness.procs = {makeProc(11, "one", false, 600, 1 << 20, "node server.js"),
                           makeProc(12, "one", false, 500, 1 << 20, "limactl start"),
                           makeProc(13, "one", false, 400, 1 << 20, "vite --port 5173"),
                           makeProc(21, "two", false, 300, 1 << 20, "tail -f log")};
    world.start();
    page.reset(makeLeftoverTab(world.bridge(), nullptr));
    layOutPage(*page);
  }
  SessionList& list() { return static_cast<SessionList&>(*page); }
  // Card keys are the session name followed by "\n". This dereferences, so a check that expects a
  // card to be gone calls list().card directly.
  SessionCard& card(const std::string& session) { return *list().card(session + "\n"); }
  // Also dereferences. Tests that expect a row to be gone use card(...).row(pid) and compare it
  // with nullptr instead.
  ProcRow& row(const std::string& session, std::int32_t pid) { return *card(session).row(pid); }

  PanelWorld world;
  std::unique_ptr<QWidget> page;
};

TEST_F(LeftoverTab, TheKillMarkShowsOnHoverAndKillsAtOnce) {
  ProcRow& node = row("one", 11);
  EXPECT_TRUE(node.killMark()->isHidden());  // hidden, so it takes no clicks either
  hover(node, true);
  EXPECT_FALSE(node.killMark()->isHidden());
  hover(node, false);
  EXPECT_TRUE(node.killMark()->isHidden());
  EXPECT_TRUE(row("one", 12).killMark()->isHidden());

  hover(node, true);
  click(*node.killMark());
  // Flushing posted events shows the kill's first state, the spinner, before world.settle() lets
  // the kill finish and the row go.
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(node.line().end, EndMark::spinner);
  EXPECT_FALSE(node.spinner()->isHidden());
  EXPECT_TRUE(node.killMark()->isHidden());
  world.settle();
  // One batch, holding only pid 11: a row's mark kills its own process alone, with no question
  // asked.
  EXPECT_EQ(world.harness.signalled, (std::vector<std::vector<std::int32_t>>{{11}}));
  EXPECT_EQ(card("one").row(11), nullptr);
  EXPECT_NE(card("one").row(12), nullptr);
}

TEST_F(LeftoverTab, AClickOnTheLineUnfoldsTheDetails) {
  ProcRow& node = row("one", 11);
  EXPECT_EQ(node.details(), nullptr);
  click(*node.lineView());
  ASSERT_TRUE(node.expanded());
  ASSERT_NE(node.details(), nullptr);
  std::vector<std::string> labels;
  for (DetailLine* line : node.details()->lines()) labels.push_back(line->label());
  EXPECT_EQ(labels, (std::vector<std::string>{"PID", "Memory", "Command"}));
  // Built from the pid, the parent pid 1 and the age of 600 seconds shown as "10m".
  EXPECT_EQ(node.details()->line("PID")->value(), "11   parent 1   running 10m");
  EXPECT_EQ(node.details()->protectButton()->text(), "Protect node");
  click(*node.lineView());
  EXPECT_FALSE(node.expanded());
  EXPECT_TRUE(node.details()->isHidden());
}

TEST_F(LeftoverTab, ProtectAndUnprotectSwitchEveryMatchingRow) {
  ProcRow& node = row("one", 11);
  click(*node.lineView());
  // Three processes, minus limactl, leaves two to kill. Protecting node at the next click leaves
  // "Kill 1".
  EXPECT_EQ(card("one").look().killLabel, "Kill 2");  // limactl is protected by default
  click(*node.details()->protectButton());
  world.settle();
  EXPECT_EQ(world.store().protectedPatterns(), (std::vector<std::string>{"limactl", "node"}));
  EXPECT_EQ(node.line().end, EndMark::lock);
  EXPECT_EQ(node.details()->protectButton()->text(), "Unprotect");
  EXPECT_EQ(card("one").look().killLabel, "Kill 1");

  click(*node.details()->protectButton());
  world.settle();
  EXPECT_EQ(world.store().protectedPatterns(), (std::vector<std::string>{"limactl"}));
  EXPECT_EQ(node.line().end, EndMark::killButton);
  EXPECT_EQ(row("one", 12).line().end, EndMark::lock);
}

TEST_F(LeftoverTab, TheDetailsKillIsDisabledWhileTheProcessIsBeingKilled) {
  // Pid 12 is still listed after the kill settles, so the test can watch the details kill come
  // back enabled and the end mark return to the lock.
  world.harness.survivors = {12};
  ProcRow& vm = row("one", 12);
  click(*vm.lineView());
  click(*vm.details()->killButton());
  QCoreApplication::sendPostedEvents();
  EXPECT_FALSE(vm.details()->killButton()->isEnabled());
  EXPECT_EQ(vm.line().end, EndMark::spinner);  // the spinner wins over the lock
  EXPECT_EQ(vm.details()->protectButton()->text(), "Unprotect");
  world.settle();
  EXPECT_TRUE(vm.details()->killButton()->isEnabled());
  EXPECT_EQ(vm.line().end, EndMark::lock);
}

// Only unprotected processes are signalled, in one batch {11, 13}; limactl (12) stays. With
// nothing left to kill, the card hides its button.
TEST_F(LeftoverTab, ACardKillsItsUnprotectedProcessesOnTheFirstClick) {
  ASSERT_FALSE(card("one").killButton()->isHidden());
  EXPECT_EQ(card("one").killButton()->text(), "Kill 2");
  click(*card("one").killButton());
  world.settle();
  EXPECT_EQ(world.harness.signalled, (std::vector<std::vector<std::int32_t>>{{11, 13}}));
  ASSERT_EQ(card("one").rows().size(), 1u);
  EXPECT_TRUE(card("one").killButton()->isHidden());  // only the protected one is left
}

TEST_F(LeftoverTab, ARefreshThatKeepsEveryIdentityMakesAndDropsNoWidget) {
  click(*row("one", 13).lineView());
  hover(row("two", 21), true);
  const std::vector<QPointer<QWidget>> before = descendants(*page);
  for (Proc& proc : world.harness.procs) proc.age += 30;
  world.rescan();
  // No guarded pointer went null, so no widget was deleted. The equal list at the next line also
  // shows that none was made.
  EXPECT_TRUE(std::none_of(before.begin(), before.end(), [](const QPointer<QWidget>& w) { return w.isNull(); }));
  EXPECT_EQ(descendants(*page), before);
  EXPECT_TRUE(row("one", 13).expanded());
  EXPECT_TRUE(row("two", 21).hovering());
  EXPECT_EQ(row("one", 13).details()->line("PID")->value(), "13   parent 1   running 7m");

  // A new process adds its row; a closed group takes only its own card with it.
  world.harness.procs.push_back(makeProc(14, "one", false, 60));
  std::erase_if(world.harness.procs, [](const Proc& proc) { return proc.sessionID == "two"; });
  // Guarded, so the check at 631 proves group "one" keeps the same card object while "two" is
  // dropped.
  QPointer<SessionCard> one = &card("one");
  world.rescan();
  EXPECT_EQ(list().cards(), std::vector<SessionCard*>{one.data()});
  EXPECT_NE(card("one").row(14), nullptr);
  EXPECT_TRUE(row("one", 13).expanded());
}

TEST_F(LeftoverTab, CopyPutsTheCopyValueOnTheClipboardAndTicksForAWhile) {
  click(*row("one", 11).lineView());
  DetailLine* pid = row("one", 11).details()->line("PID");
  click(*pid->copyButton());
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "11");
  EXPECT_TRUE(pid->copied());
  EXPECT_EQ(pid->copyButton()->symbol().name, "checkmark");
  // Polls until the tick resets on its own, within the limit above, and then checks that the copy
  // symbol is back.
  ASSERT_TRUE(QTest::qWaitFor([pid] { return !pid->copied(); }, kTickLimitMs));
  EXPECT_EQ(pid->copyButton()->symbol().name, "doc.on.doc");
}

TEST_F(LeftoverTab, ATickWhoseLineIsGoneResetsNothing) {
  click(*row("one", 11).lineView());
  click(*row("one", 11).details()->line("Memory")->copyButton());
  // A tick copied after it on a line that stays resets after the gone line's reset was due.
  click(*row("one", 13).lineView());
  QPointer<DetailLine> later = row("one", 13).details()->line("PID");
  // This tick starts after the Memory tick on pid 11, so its reset falls due later and outlives
  // the deletion at 656.
  click(*later->copyButton());
  // The process goes while the tick shows; its reset must not reach the deleted line.
  std::erase_if(world.harness.procs, [](const Proc& proc) { return proc.pid == 11; });
  world.rescan();
  ASSERT_EQ(card("one").row(11), nullptr);
  // Passes only if the later line still exists and its own tick has reset.
  ASSERT_TRUE(QTest::qWaitFor([later] { return later && !later->copied(); }, kTickLimitMs));
  EXPECT_EQ(card("one").rows().size(), 2u);
}

TEST_F(LeftoverTab, WithAnimationAGoneCardFadesBeforeItGoesAndANewOneFadesIn) {
  AnimationOn on;
  QPointer<SessionCard> two = &card("two");
  std::erase_if(world.harness.procs, [](const Proc& proc) { return proc.sessionID == "two"; });
  world.harness.procs.push_back(makeProc(31, "three", false, 60));
  world.rescan();
  EXPECT_EQ(list().card("two\n"), nullptr);
  // The card leaves the list's lookup and cards() at once. It stays in the column as a widget
  // until its fade ends.
  EXPECT_TRUE(two);  // still fading out, in its place
  EXPECT_GE(list().scrollColumn()->column()->indexOf(two.data()), 0);
  const std::vector<SessionCard*> cards = list().cards();
  EXPECT_EQ(std::count(cards.begin(), cards.end(), two.data()), 0);
  SessionCard* three = list().card("three\n");
  ASSERT_NE(three, nullptr);
  // The new card fades in through a graphics effect, which is removed at the end (checked at 679).
  EXPECT_NE(three->graphicsEffect(), nullptr);
  // Moves the held animations to the list's full duration; at least one must be running.
  ASSERT_GT(holdAnimationsAt(*page, kListMs), 0);
  // Carries out the deleteLater calls pending since the fade ended, so the guarded pointer can go
  // null.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(two);
  EXPECT_EQ(three->graphicsEffect(), nullptr);
  EXPECT_EQ(list().cards().size(), 2u);
}

TEST_F(LeftoverTab, WithAnimationTheEmptiedListFadesInItsPlaceUnderTheEmptyPage) {
  AnimationOn on;
  QPointer<QWidget> cards = list().scrollColumn();
  // The column's place before the empty page appears; halfway through the fade it must still fill
  // that place.
  const QRect place = cards->geometry();
  world.harness.procs.clear();
  world.rescan();
  ASSERT_NE(list().cleanView(), nullptr);
  ASSERT_TRUE(cards);
  ASSERT_GT(holdAnimationsAt(*page, kListMs / 2), 0);
  QCoreApplication::sendPostedEvents();
  ASSERT_TRUE(cards) << "gone before it faded";
  // Squeezed, it would be drawn as a thin band across the doll.
  EXPECT_EQ(cards->geometry(), place);
  holdAnimationsAt(*page, kListMs);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(cards);
}

TEST(LeftoverTabEmpty, ShowsTheClosedDollThenCelebratesAKillThatEmptiedIt) {
  PanelWorld world;
  // 300 << 20 bytes is 300 MiB, which the empty page reports as "Freed 300 MB" once the kill
  // empties the list.
  world.harness.procs = {makeProc(11, "one", false, 600, 300 << 20)};
  world.start();
  std::unique_ptr<QWidget> page(makeLeftoverTab(world.bridge(), nullptr));
  layOutPage(*page);
  auto& list = static_cast<SessionList&>(*page);
  EXPECT_EQ(list.cleanView(), nullptr);

  list.cards()[0]->killButton()->click();
  world.settle();
  ASSERT_NE(list.cleanView(), nullptr);
  EXPECT_EQ(list.cleanView()->titleView()->text().toStdString(), "Freed 300 MB");
  EXPECT_EQ(list.cleanView()->detailView()->text().toStdString(), "1 process killed. Nothing left running.");
  EXPECT_TRUE(list.cleanView()->closed());
  EXPECT_EQ(list.cleanView()->doll()->openness(), 0);  // its spring has closed it (at once here)

  // After 15 seconds the celebration gives way to the standard empty-page text.
  world.harness.time.advance(std::chrono::seconds(15));
  world.settle();
  EXPECT_EQ(list.cleanView()->titleView()->text().toStdString(), "No leftover processes");
  EXPECT_EQ(list.cleanView()->detailView()->text().toStdString(),
            "Nothing started by a closed Claude Code session is still running.");
}

}  // namespace

TEST(DetailLineValue, AValueLongerThanFiveLinesEndsInAnEllipsisAndCopiesWhole) {
  ensureGuiApp();
  std::string command = "python3 -c";
  // Forty statements make a command far longer than five lines at 300 pixels wide.
  for (int i = 0; i < 40; ++i) command += " statement" + std::to_string(i) + "();";
  DetailLine line("Command", command, command);
  line.resize(300, 200);
  line.show();
  QCoreApplication::processEvents();
  const QString shown = line.valueLabel()->text();
  // Four line breaks means five shown lines, and the last ends in U+2026.
  EXPECT_EQ(shown.count(QLatin1Char('\n')), 4) << shown.toStdString();
  EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
  EXPECT_TRUE(shown.startsWith("python3 -c statement0();"));
  // Only the shown text is cut: value() and the clipboard still hold the whole command.
  EXPECT_EQ(line.value(), command);
  click(*line.copyButton());
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), command);

  line.setValue("sleep 3600", "sleep 3600");
  EXPECT_EQ(line.valueLabel()->text(), "sleep 3600");
}
