/*
 * Checks the tour's window and its pointer. The first tests call the placement functions directly:
 * pointerFrame picks the pointer window's frame on a screen, badgeLayout fits the badge and its
 * arrow inside that frame, and pointerDrop with bobOffset give the bob. The Tour fixture then
 * drives a real Welcome against a WidgetWorld. The Welcome reads the tray item through a callback
 * that returns the fixture's `button`, so a test changes `button` and calls trayArrived to act out
 * a tray that appears or is replaced. The pointer comes a moment after show(), so tests wait on
 * pointer() or pointerDue(), and endings are read from the "tourSeen" default and the click count.
 */
#include "tour/welcome.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "common/json.h"
#include "controls/text_view.h"
#include "support/gui/widget_world.h"
#include "tour/pointer_view.h"
#include "tour/tour_button.h"
#include "tour/welcome_view.h"

namespace {

// Each expected frame is 150 by 74, centred on the item's middle and clamped into the first screen
// that meets the item. For example, an item at x 1500 and 24 wide has its middle at 1512, so the
// left is 1512 - 75 = 1437, and the top is 28, which is 2 below the item's bottom at 26. At the
// right edge, 1908 - 75 = 1833 would overrun 1920, so the left is clamped to 1920 - 150 = 1770.
TEST(PointerPlace, AtTheItemAndWholeOnItsScreen) {
  const QRect screen(0, 0, 1920, 1080);
  const QRect second(1920, 0, 1280, 1024);
  struct Row {
    const char* what;
    QRect item;
    std::vector<QRect> screens;
    std::optional<PointerFrame> place;
  };
  // A tray at the bottom turns the frame to sit above the item. An item at y 1054 gives 1054 - 74
  // - 2 = 978, and the row's second field marks it as above. An item at 5000 meets no screen, so
  // no frame is expected. On a screen only 60 high there is no room under the item, so the frame
  // stays at top 0 and is not marked above.
  const Row rows[] = {
      {"centred under the item", QRect(1500, 0, 24, 26), {screen}, PointerFrame{QRect(1437, 28, 150, 74)}},
      {"middle 40 from the left edge", QRect(28, 0, 24, 26), {screen}, PointerFrame{QRect(0, 28, 150, 74)}},
      {"middle 75 from the left edge", QRect(63, 0, 24, 26), {screen}, PointerFrame{QRect(0, 28, 150, 74)}},
      {"at the right edge", QRect(1896, 0, 24, 26), {screen}, PointerFrame{QRect(1770, 28, 150, 74)}},
      {"on no screen", QRect(5000, 0, 24, 26), {screen, second}, std::nullopt},
      {"the first screen that meets it", QRect(2400, 0, 24, 26), {second, screen}, PointerFrame{QRect(2337, 28, 150, 74)}},
      {"a tray at the bottom: over it", QRect(1500, 1054, 24, 26), {screen}, PointerFrame{QRect(1437, 978, 150, 74), true}},
      {"in the bottom right corner", QRect(1896, 1056, 24, 24), {screen}, PointerFrame{QRect(1770, 980, 150, 74), true}},
      {"a tray down the left side", QRect(0, 300, 24, 24), {screen}, PointerFrame{QRect(0, 326, 150, 74)}},
      {"a screen too short to hang under", QRect(600, 0, 24, 24), {QRect(0, 0, 1280, 60)}, PointerFrame{QRect(537, 0, 150, 74)}},
  };
  // The row's name is streamed in so that a failure says which case broke.
  for (const Row& row : rows) EXPECT_EQ(pointerFrame(row.item, row.screens), row.place) << row.what;
}

// The badge is 110 wide and is centred on the aim, so aim 75 gives a left of 75 - 55 = 20. The box
// is clamped into the 150-wide window, so aim 120 gives a left of 40, not 65. When the badge sits
// over the item, it drops to the window's bottom at 74 - 56 = 18. The arrow follows the aim but
// stays at least one corner's width from the window's edges: aim 148 gives 150 - 12 = 138, and aim
// 3 gives 12.
TEST(PointerPlace, TheBadgeStaysInItsWindowWithItsArrowAtTheItem) {
  const QSizeF window(150, 74), badge(110, 56);
  const double corner = 12;  // the badge's rounded corner
  struct Row {
    const char* what;
    double aim;
    bool above;
    QRectF box;
    double arrow;
  };
  const Row rows[] = {
      {"centred, at its top", 75, false, QRectF(20, 0, 110, 56), 75},
      {"over the item, at the window's bottom", 75, true, QRectF(20, 18, 110, 56), 75},
      {"shifted right, its arrow off centre", 120, false, QRectF(40, 0, 110, 56), 120},
      {"the arrow kept clear of the corner", 148, false, QRectF(40, 0, 110, 56), 150 - corner},
      {"shifted left", 3, true, QRectF(0, 18, 110, 56), corner},
  };
  for (const Row& row : rows) {
    const BadgeLayout layout = badgeLayout(window, badge, row.aim, row.above);
    EXPECT_EQ(layout.box, row.box) << row.what;
    EXPECT_NEAR(layout.arrow, row.arrow, 1e-9) << row.what;
  }
}

// The expected drops run 8 at 0 s, 0 at 0.7 s, 8 again at 1.4 s and 4 halfway at 0.35 s, so the
// bob is a 1.4-second cycle. bobOffset rounds the drop to whole pixels and turns it upward when
// the badge is above the item, so 3.6 over the item gives -4.
TEST(PointerPlace, BadgeBobsBetweenEightDownAndTheTop) {
  EXPECT_DOUBLE_EQ(pointerDrop(0), 8);
  EXPECT_DOUBLE_EQ(pointerDrop(0.7), 0);
  EXPECT_DOUBLE_EQ(pointerDrop(1.4), 8);
  EXPECT_NEAR(pointerDrop(0.35), 4, 1e-6);
  // Away from the item: down under it, up over it.
  EXPECT_EQ(bobOffset(8, false), QPoint(0, 8));
  EXPECT_EQ(bobOffset(3.6, true), QPoint(0, -4));
}

// Its members are built in the order declared, so welcome is made after tour and torn down before
// it. welcome keeps tour.bridge, so this order matters.
class Tour : public testing::Test {
 protected:
  void SetUp() override {
    // An item the offscreen screen can show a pointer under.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The item is 24 square at the top of the primary screen, centred across it, so the pointer
    // can hang under it.
    item = QRect(screen.center().x(), screen.top(), 24, 24);
    // Every press counts in clicks, which is how the tests see the tray's item being opened.
    button = TrayItem{[this] { ++clicks; }, [this] { return std::optional(item); }};
  }
  void TearDown() override {
    // Closing the window and then sending the deferred deletes lets windows scheduled for deletion
    // really go before the next test.
    if (QWidget* window = welcome.window()) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  WelcomeView* view() const {
    return welcome.window() ? descendants<WelcomeView>(*welcome.window()).front() : nullptr;
  }
  // The tour counts as seen only when the stored integer is exactly 1.
  bool seen() const { return tour.world.defaults.integer("tourSeen") == 1; }

  WidgetWorld tour;
  QRect item;
  int clicks = 0;
  std::optional<TrayItem> button;  // the tray's item, absent without a tray
  // The callback returns `button` as it is at each call, so changes a test makes to `button` after
  // construction still reach the Welcome.
  Welcome welcome{*tour.bridge, [this] { return button; }};
};

// A second show() keeps the same window and page and marks nothing as seen.
TEST_F(Tour, ShowingTwiceKeepsOneWindowOnItsPage) {
  welcome.show();
  QWidget* window = welcome.window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->size(), QSize(640, 500));
  view()->go(2);
  welcome.show();
  EXPECT_EQ(welcome.window(), window);
  EXPECT_EQ(view()->page(), 2);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(seen());
}

// The frame is compared with pointerFrame for the fixture's item on the primary screen. Both
// window flags keep the pointer from taking clicks or focus away from what lies under it.
TEST_F(Tour, PointerComesUnderTheItemAndTakesNoClicks) {
  welcome.show();
  EXPECT_EQ(welcome.pointer(), nullptr);  // not at once: a moment later
  ASSERT_TRUE(QTest::qWaitFor([this] { return welcome.pointer() != nullptr; }, 3000));
  QWidget* pointer = welcome.pointer();
  EXPECT_EQ(pointer->geometry(), pointerFrame(item, {QGuiApplication::primaryScreen()->geometry()})->frame);
  EXPECT_TRUE(pointer->isVisible());
  EXPECT_TRUE(pointer->windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(pointer->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  // Shown again, the tour adds no second pointer.
  welcome.show();
  // The wait ends once no pointer is pending, which shows that the second show() left the first
  // pointer in place.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !welcome.pointerDue(); }, 3000));
  EXPECT_EQ(welcome.pointer(), pointer);
}

// The pointer is made while the window is minimised, but it stays hidden. Its visibility then
// follows the window's minimised state in both directions.
TEST_F(Tour, AMinimisedTourComesBackWithItsBadgeWhichNeverShowsAlone) {
  welcome.show();
  QWidget* window = welcome.window();
  window->setWindowState(Qt::WindowMinimized);  // before the badge's moment
  ASSERT_TRUE(QTest::qWaitFor([this] { return welcome.pointer() != nullptr; }, 3000));
  EXPECT_FALSE(welcome.pointer()->isVisible());
  welcome.show();  // "Show the tour", or a second start with --welcome
  EXPECT_FALSE(window->isMinimized());
  EXPECT_TRUE(welcome.pointer()->isVisible());
  window->setWindowState(Qt::WindowMinimized);
  EXPECT_FALSE(welcome.pointer()->isVisible());
  window->setWindowState(Qt::WindowNoState);
  EXPECT_TRUE(welcome.pointer()->isVisible());
}

TEST_F(Tour, TheFirstPageSaysWhereTavlinLivesOnceTheTrayTells) {
  const QRect screen = QGuiApplication::primaryScreen()->geometry();
  // The bottom item's last row is the screen's bottom row, because its top is bottom - 23 and it
  // is 24 high.
  const QRect top = item, bottom(screen.center().x(), screen.bottom() - 23, 24, 24);
  struct Row {
    const char* what;
    bool tray;
    std::optional<QRect> atOpening, later;
    const char* says;
  };
  const Row rows[] = {
      {"a tray at the top", true, top, top, "at the top of your screen"},
      {"a tray at the bottom", true, bottom, bottom, "at the bottom of your screen"},
      {"a tray that tells only once the item sits in it", true, std::nullopt, bottom, "at the bottom of your screen"},
      {"a tray that never tells", true, std::nullopt, std::nullopt, "sits in your system tray"},
      {"no tray", false, std::nullopt, std::nullopt, "in a window of its own"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // The tray's callback reads `at` by reference. Setting `at` to row.later after show() acts out
    // a tray that only says where its item is once the tour is up.
    std::optional<QRect> at = row.atOpening;
    button = row.tray ? std::optional(TrayItem{[] {}, [&at] { return at; }}) : std::nullopt;
    welcome.show();
    at = row.later;
    // Once no pointer is pending, the first page's words have settled on what the tray last said.
    EXPECT_TRUE(QTest::qWaitFor([this] { return !welcome.pointerDue(); }, 3000));
    const std::string text = view()->liveParts().text->text().toStdString();
    EXPECT_NE(text.find(row.says), std::string::npos) << text;
    welcome.window()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
}

// A tray that comes up while the tour shows (a desktop panel that starts after tavlin): the words
// stop saying that tavlin lives in a window, and the pointer finds the item.
TEST_F(Tour, ATrayThatComesUpLaterChangesTheWordsAndBringsThePointer) {
  // With no tray, the tour starts with the window words and no pointer. trayArrived must change
  // the title and text at once, and the pointer comes only later, under the item at the screen's
  // top.
  button = std::nullopt;
  welcome.show();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !welcome.pointerDue(); }, 3000));
  EXPECT_NE(view()->liveParts().text->text().toStdString().find("in a window of its own"), std::string::npos);
  EXPECT_EQ(view()->liveParts().title->text(), QStringLiteral("tavlin lives in a window"));
  EXPECT_EQ(welcome.pointer(), nullptr);
  button = TrayItem{[] {}, [this] { return std::optional(item); }};
  welcome.trayArrived();
  // The words change at once, before the pointer comes.
  EXPECT_EQ(view()->liveParts().title->text(), QStringLiteral("tavlin lives in your system tray"));
  EXPECT_EQ(view()->liveParts().text->text().toStdString().find("in a window of its own"), std::string::npos);
  ASSERT_TRUE(QTest::qWaitFor([this] { return welcome.pointer() != nullptr; }, 3000));
  const std::string text = view()->liveParts().text->text().toStdString();
  EXPECT_NE(text.find("at the top of your screen"), std::string::npos) << text;
}

// Our own item takes the place of Qt's icon while the tour shows (a host that answered late): the
// pointer leaves the place where the icon was, and the words follow the new item.
TEST_F(Tour, AnotherItemTakingTheTrayTakesThePointerAlong) {
  // Replacing a tray whose item had a place with one that never tells removes the pointer at once.
  // No new pointer follows, and the words fall back to the tray with no known place.
  welcome.show();
  ASSERT_TRUE(QTest::qWaitFor([this] { return welcome.pointer() != nullptr; }, 3000));
  button = TrayItem{[] {}, [] { return std::optional<QRect>(); }};  // a tray that never says where
  welcome.trayArrived();
  EXPECT_EQ(welcome.pointer(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([this] { return !welcome.pointerDue(); }, 3000));
  EXPECT_EQ(welcome.pointer(), nullptr);
  const std::string text = view()->liveParts().text->text().toStdString();
  EXPECT_NE(text.find("sits in your system tray"), std::string::npos) << text;
}

// The tour belongs to whoever made it: another one is apart from it, and the windows of one that
// still shows go with it, without counting as seen.
TEST_F(Tour, ATourIsItsOwnersAndGoesWithIt) {
  // QPointer becomes null when its widget is deleted, which proves that destroying `other` took
  // its window and pointer with it. The fixture's own Welcome never showed a window.
  QPointer<QWidget> window, pointer;
  {
    Welcome other(*tour.bridge, [this] { return button; });
    other.show();
    ASSERT_TRUE(QTest::qWaitFor([&other] { return other.pointer() != nullptr; }, 3000));
    window = other.window();
    pointer = other.pointer();
    EXPECT_EQ(welcome.window(), nullptr);
  }
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(pointer.isNull());
  EXPECT_FALSE(seen());
}

// Closing before the pointer's moment cancels the pending pointer, ends the tour as seen and
// presses nothing.
TEST_F(Tour, ClosingEarlyShowsNoPointerAndMarksTheTourSeen) {
  welcome.show();
  welcome.window()->close();
  EXPECT_EQ(welcome.window(), nullptr);
  EXPECT_TRUE(seen());
  EXPECT_FALSE(welcome.pointerDue());
  EXPECT_EQ(welcome.pointer(), nullptr);
  EXPECT_EQ(clicks, 0);
}

// Only "Open tavlin" with a tray item present presses the item. Without a tray, or when the window
// is closed, nothing is clicked, yet each ending still marks the tour seen and removes the window
// and pointer.
TEST_F(Tour, EveryEndingMarksTheTourSeenAndOnlyTheLastButtonOpensThePanel) {
  struct Row {
    const char* how;
    std::function<void(WelcomeView&)> end;
    bool hasButton;
    int clicks;
  };
  const auto openTavlin = [](WelcomeView& view) {
    view.go(4);
    view.next()->click();
  };
  const Row rows[] = {
      {"Open tavlin", openTavlin, true, 1},
      {"Open tavlin without a tray", openTavlin, false, 0},
      {"closing the window", [this](WelcomeView&) { welcome.window()->close(); }, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    // Each row starts from an unseen tour. The store is expected to report no error by returning
    // nullopt.
    ASSERT_EQ(tour.world.defaults.set("tourSeen", 0), std::nullopt);
    clicks = 0;
    if (!row.hasButton) button.reset();
    welcome.show();
    // Without a tray there is no pointer to wait for, so the wait only happens when a button
    // exists.
    ASSERT_TRUE(!row.hasButton || QTest::qWaitFor([this] { return welcome.pointer() != nullptr; }, 3000));
    row.end(*view());
    EXPECT_TRUE(seen());
    EXPECT_EQ(welcome.window(), nullptr);
    EXPECT_EQ(welcome.pointer(), nullptr);
    EXPECT_EQ(clicks, row.clicks);
    // SetUp rebuilds the item and the button, because the row before may have cleared `button`.
    SetUp();
  }
  // After an ending, the tour starts over on its first page.
  welcome.show();
  EXPECT_EQ(view()->page(), 0);
}

}  // namespace
