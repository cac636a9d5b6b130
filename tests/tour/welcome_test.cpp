#include "tour/welcome.h"

#include <QGuiApplication>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "tour/menu_bar_button.h"
#include "tour/pointer_view.h"
#include "tour/tour_button.h"
#include "tour/welcome_view.h"
#include "tour_world.h"

namespace {

TEST(PointerPlace, UnderTheItemOnlyWhereItFits) {
  const QRect screen(0, 0, 1920, 1080);
  const QRect second(1920, 0, 1280, 1024);
  struct Row {
    const char* what;
    QRect item;
    std::vector<QRect> screens;
    std::optional<QRect> frame;
  };
  const Row rows[] = {
      {"centred under the item", QRect(1500, 0, 24, 26), {screen}, QRect(1437, 28, 150, 74)},
      {"middle 40 from the left edge", QRect(28, 0, 24, 26), {screen}, std::nullopt},
      {"middle 41 from the left edge", QRect(29, 0, 24, 26), {screen}, QRect(-34, 28, 150, 74)},
      {"middle 40 from the right edge", QRect(1868, 0, 24, 26), {screen}, std::nullopt},
      {"middle 41 from the right edge", QRect(1867, 0, 24, 26), {screen}, QRect(1804, 28, 150, 74)},
      {"on no screen", QRect(5000, 0, 24, 26), {screen, second}, std::nullopt},
      {"the first screen that meets it", QRect(2400, 0, 24, 26), {second, screen}, QRect(2337, 28, 150, 74)},
      {"a tray at the bottom", QRect(1500, 1054, 24, 26), {screen}, std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(pointerFrame(row.item, row.screens), row.frame) << row.what;
}

TEST(PointerPlace, BadgeBobsBetweenEightDownAndTheTop) {
  EXPECT_DOUBLE_EQ(pointerDrop(0), 8);
  EXPECT_DOUBLE_EQ(pointerDrop(0.7), 0);
  EXPECT_DOUBLE_EQ(pointerDrop(1.4), 8);
  EXPECT_NEAR(pointerDrop(0.35), 4, 1e-6);
}

class Tour : public testing::Test {
 protected:
  void SetUp() override {
    // An item the offscreen screen can show a pointer under.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    item = QRect(screen.center().x(), screen.top(), 24, 24);
    Welcome::setMenuBarButton(Welcome::MenuBarButton{[this] { ++clicks; }, [this] { return std::optional(item); }});
  }
  void TearDown() override {
    if (QWidget* window = Welcome::window()) window->close();
    Welcome::setMenuBarButton(std::nullopt);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }

  WelcomeView* view() const {
    return Welcome::window() ? descendants<WelcomeView>(*Welcome::window()).front() : nullptr;
  }
  bool seen() const { return tour.world.defaults.integer("tourSeen") == 1; }

  TourWorld tour;
  QRect item;
  int clicks = 0;
};

TEST_F(Tour, ShowingTwiceKeepsOneWindowOnItsPage) {
  Welcome::show(*tour.bridge);
  QWidget* window = Welcome::window();
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(window->size(), QSize(640, 500));
  view()->go(2);
  Welcome::show(*tour.bridge);
  EXPECT_EQ(Welcome::window(), window);
  EXPECT_EQ(view()->page(), 2);
  EXPECT_TRUE(window->isVisible());
  EXPECT_FALSE(seen());
}

TEST_F(Tour, PointerComesUnderTheItemAndTakesNoClicks) {
  Welcome::show(*tour.bridge);
  EXPECT_EQ(Welcome::pointer(), nullptr);  // not at once: a moment later
  ASSERT_TRUE(QTest::qWaitFor([] { return Welcome::pointer() != nullptr; }, 3000));
  QWidget* pointer = Welcome::pointer();
  EXPECT_EQ(pointer->geometry(), pointerFrame(item, {QGuiApplication::primaryScreen()->geometry()}));
  EXPECT_TRUE(pointer->windowFlags().testFlag(Qt::WindowTransparentForInput));
  EXPECT_TRUE(pointer->windowFlags().testFlag(Qt::WindowDoesNotAcceptFocus));
  // Shown again, the tour adds no second pointer.
  Welcome::show(*tour.bridge);
  QTest::qWait(800);
  EXPECT_EQ(Welcome::pointer(), pointer);
}

TEST_F(Tour, ClosingEarlyShowsNoPointerAndMarksTheTourSeen) {
  Welcome::show(*tour.bridge);
  Welcome::window()->close();
  EXPECT_EQ(Welcome::window(), nullptr);
  EXPECT_TRUE(seen());
  QTest::qWait(1000);
  EXPECT_EQ(Welcome::pointer(), nullptr);
  EXPECT_EQ(clicks, 0);
}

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
      {"closing the window", [](WelcomeView&) { Welcome::window()->close(); }, true, 0},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    ASSERT_EQ(tour.world.defaults.set("tourSeen", 0), std::nullopt);
    clicks = 0;
    if (!row.hasButton) Welcome::setMenuBarButton(std::nullopt);
    Welcome::show(*tour.bridge);
    ASSERT_TRUE(!row.hasButton || QTest::qWaitFor([] { return Welcome::pointer() != nullptr; }, 3000));
    row.end(*view());
    EXPECT_TRUE(seen());
    EXPECT_EQ(Welcome::window(), nullptr);
    EXPECT_EQ(Welcome::pointer(), nullptr);
    EXPECT_EQ(clicks, row.clicks);
    SetUp();
  }
  // After an ending, the tour starts over on its first page.
  Welcome::show(*tour.bridge);
  EXPECT_EQ(view()->page(), 0);
}

}  // namespace
