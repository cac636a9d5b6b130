// Where the panel's windows go on the desktops met: screens of a netbook and of a laptop at scale
// 2, bars at the top or the bottom that the desktop reports or keeps to itself, trays that say
// where their item is and trays that leave it to the cursor.
#include "gui/panel_placement.h"

#include <gtest/gtest.h>

#include <ostream>

// Rectangles in failures as x, y, width × height.
void PrintTo(const QRect& rect, std::ostream* out) {
  *out << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height();
}

namespace {

constexpr int kShortest = 320;

TEST(PanelRoom, TheReportedWorkAreaElseAShareOfTheScreenWhereBarsGoUnreported) {
  const QRect netbook(0, 0, 1024, 600);
  struct Case {
    const char* desktop;
    ScreenArea screen;
    bool unreportedBars;
    QRect expected;
  };
  for (const Case& c : {
           Case{"X11, a panel at the bottom", {netbook, QRect(0, 0, 1024, 575)}, false, QRect(0, 0, 1024, 575)},
           Case{"X11, a panel at the top", {netbook, QRect(0, 25, 1024, 575)}, false, QRect(0, 25, 1024, 575)},
           Case{"X11 without a work area", {netbook, netbook}, false, netbook},
           Case{"no screen area known", {netbook, QRect()}, false, netbook},
           // Wayland at scale 2 under a bar: Qt is told of no bar, so a share is kept for one.
           Case{"Wayland, 960 x 540", {QRect(0, 0, 960, 540), QRect(0, 0, 960, 540)}, true, QRect(0, 40, 960, 459)},
           Case{"Wayland, a second output", {QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 1024)}, true,
                QRect(1920, 77, 1280, 870)},
           // A compositor whose bars Qt does learn of.
           Case{"Wayland, bars reported", {QRect(0, 0, 960, 540), QRect(0, 30, 960, 510)}, true,
                QRect(0, 30, 960, 510)},
       })
    EXPECT_EQ(panelRoom(c.screen, c.unreportedBars), c.expected) << c.desktop;
}

TEST(PopupGeometry, BesideTheItemOrTheCursorWithinTheRoomAndNeverOverEither) {
  const QSize panel(480, 600);
  const QRect screen(0, 0, 1920, 1080);
  struct Case {
    const char* desktop;
    std::optional<QRect> item;
    QPoint cursor;
    QRect room;
    QRect expected;
  };
  for (const Case& c : {
           Case{"a tray at the top: under the item, centred on it", QRect(1000, 0, 24, 24), {}, screen,
                QRect(771, 28, 480, 600)},
           Case{"near the right edge: pushed back onto the screen", QRect(1890, 2, 24, 24), {}, screen,
                QRect(1440, 30, 480, 600)},
           Case{"a tray at the bottom: above the item", QRect(100, 1056, 24, 24), {}, screen, QRect(0, 452, 480, 600)},
           Case{"no place known: the cursor stands for the item", std::nullopt, QPoint(960, 1079), screen,
                QRect(720, 475, 480, 600)},
           Case{"an invalid place", QRect(), QPoint(960, 3), screen, QRect(720, 8, 480, 600)},
           Case{"a second screen to the right", QRect(3000, 0, 22, 22), {}, QRect(1920, 0, 1280, 1024),
                QRect(2720, 26, 480, 600)},
           // A netbook's 1024 x 600 with an XEmbed tray in a bottom panel, outside the work area or
           // on a screen without one: only as tall as the room above the item.
           Case{"1024 x 600, item below the work area", QRect(1000, 576, 24, 24), {}, QRect(0, 0, 1024, 576),
                QRect(544, 0, 480, 572)},
           Case{"1024 x 600, no work area", QRect(1000, 576, 24, 24), {}, QRect(0, 0, 1024, 600),
                QRect(544, 0, 480, 572)},
           Case{"1024 x 600, item above the work area", QRect(1000, 0, 24, 24), {}, QRect(0, 24, 1024, 576),
                QRect(544, 28, 480, 572)},
           Case{"a screen exactly tall enough", QRect(1000, 0, 24, 24), {}, QRect(0, 0, 1024, 628),
                QRect(544, 28, 480, 600)},
           // A StatusNotifierItem tray says nothing of its item: the cursor on the panel's strip,
           // outside the work area. The popup fills the work area, never the strip.
           Case{"1024 x 600, cursor on a bottom panel", std::nullopt, QPoint(1012, 588), QRect(0, 0, 1024, 575),
                QRect(544, 0, 480, 575)},
           Case{"1024 x 600, cursor on a top panel", std::nullopt, QPoint(1012, 12), QRect(0, 25, 1024, 575),
                QRect(544, 25, 480, 575)},
           Case{"scale 2, 960 x 540, cursor on a bottom bar", std::nullopt, QPoint(950, 525), QRect(0, 0, 960, 510),
                QRect(480, 0, 480, 510)},
           Case{"a bottom panel without a work area: above the cursor", std::nullopt, QPoint(1012, 588),
                QRect(0, 0, 1024, 600), QRect(544, 0, 480, 584)},
           // Too short even for the header, tabs and footer: the popup keeps its smallest height
           // where it can, and never leaves the room.
           Case{"an item in the middle of a short room", QRect(300, 200, 22, 22), {}, QRect(0, 0, 1024, 500),
                QRect(70, 180, 480, 320)},
           Case{"a room shorter than the smallest height", QRect(300, 0, 22, 22), {}, QRect(0, 0, 400, 300),
                QRect(0, 0, 480, 300)},
           Case{"a room a little taller", QRect(300, 0, 22, 22), {}, QRect(0, 0, 400, 500), QRect(0, 26, 480, 474)},
       })
    EXPECT_EQ(popupGeometry(c.item, c.cursor, panel, c.room, kShortest), c.expected) << c.desktop;
}

TEST(FittedWindow, TheWindowAndItsFrameStayWithinTheRoom) {
  const QMargins openbox(1, 20, 1, 5);
  struct Case {
    const char* desktop;
    QRect client;
    QMargins frame;
    QRect room;
    QRect expected;
  };
  for (const Case& c : {
           Case{"1024 x 600, a bottom panel", QRect(1, 20, 480, 600), openbox, QRect(0, 0, 1024, 575),
                QRect(1, 20, 480, 550)},
           Case{"1024 x 600, a top panel", QRect(1, 45, 480, 600), openbox, QRect(0, 25, 1024, 575),
                QRect(1, 45, 480, 550)},
           Case{"placed over the top panel", QRect(1, 20, 480, 600), openbox, QRect(0, 25, 1024, 575),
                QRect(1, 45, 480, 550)},
           Case{"partly off the right edge: moved back", QRect(700, 100, 480, 400), openbox, QRect(0, 0, 1024, 575),
                QRect(543, 100, 480, 400)},
           Case{"room enough: as it was", QRect(200, 100, 480, 600), openbox, QRect(0, 0, 1280, 800),
                QRect(200, 100, 480, 600)},
           Case{"no window manager, no frame", QRect(0, 0, 480, 600), QMargins(), QRect(0, 0, 1024, 600),
                QRect(0, 0, 480, 600)},
           Case{"Wayland at scale 2, frame unknown", QRect(0, 0, 480, 600), QMargins(), QRect(0, 40, 960, 459),
                QRect(0, 40, 480, 459)},
       })
    EXPECT_EQ(fittedWindow(c.client, c.frame, c.room, 600), c.expected) << c.desktop;
  // Never taller than the panel, whatever the room.
  EXPECT_EQ(fittedWindow(QRect(0, 0, 480, 700), openbox, QRect(0, 0, 1920, 1080), 600), QRect(1, 20, 480, 600));
}

}  // namespace
