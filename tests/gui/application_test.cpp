// The application's decisions: which launch hook runs and what it opens, the popup and the click
// that must not reopen it, and the tray's picture.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <tuple>

#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QApplication>
#include <QKeyEvent>
#include <QThread>

#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "common/json.h"
#include "controls/icon.h"
#include "controls/widget_picture.h"
#include "gui/app_delegate.h"
#include "gui/panel_popup.h"
#include "gui/panel_window.h"
#include "gui/scene.h"
#include "gui/tray.h"
#include "gui/tray_icon.h"
#include "gui/tray_tooltip.h"
#include "gui_wait.h"
#include "support/gui/badge_text.h"
#include "support/gui/gui_app.h"
#include "support/store_harness.h"
#include "tour/welcome.h"

namespace {

TEST(LaunchHook, SnapshotFirstThenTheTourOnAFirstRunOrWhenAskedFor) {
  struct Case {
    bool snapshot, tourSeen, welcome;
    LaunchHook expected;
  };
  for (const Case& c : {
           Case{true, false, true, LaunchHook::snapshot},
           Case{false, false, false, LaunchHook::tour},
           Case{false, true, false, LaunchHook::nothing},
           Case{false, true, true, LaunchHook::tour},
       })
    EXPECT_EQ(launchHook(c.snapshot, c.tourSeen, c.welcome), c.expected) << c.snapshot << c.tourSeen << c.welcome;
}

TEST(LaunchHook, TheTourOpensOnAFirstRunAndAgainWhenAskedFor) {
  ensureGuiApp();
  struct Case {
    bool seen, welcome, opens;
  };
  for (const Case& c : {Case{false, false, true}, Case{true, false, false}, Case{true, true, true}}) {
    StoreHarness world;
    if (c.seen) {
      ASSERT_EQ(world.defaults.set("tourSeen", 1), std::nullopt);
    }
    world.start();
    Updater updater(nullptr, nullptr, [] {});
    StoreBridge bridge(world.store(), updater);
    Welcome welcome(bridge, [] { return std::nullopt; });
    AppDelegate delegate(bridge, welcome, std::nullopt, [] { return std::nullopt; });
    delegate.applicationDidFinishLaunching(c.welcome);
    EXPECT_EQ(welcome.window() != nullptr, c.opens) << c.seen << c.welcome;
    if (QWidget* window = welcome.window()) window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(world.store().tourSeen());  // closing it counts as seeing it
  }
}

TEST(PanelPopup, ItsContentIsFreshAtEveryOpeningAndAClosingClickDoesNotReopenIt) {
  ensureGuiApp();
  int made = 0;
  PanelPopup popup([&made](QWidget* parent) {
    ++made;
    auto* content = new QLabel("panel", parent);
    content->setFixedSize(480, 600);
    return content;
  });
  popup.toggle(QRect(100, 0, 24, 24));
  ASSERT_TRUE(popup.isVisible());
  EXPECT_EQ(popup.size(), QSize(480, 600));
  QPointer<QWidget> first = popup.content();

  popup.hide();  // a click outside
  popup.toggle(QRect(100, 0, 24, 24));  // the same click, reaching the item
  EXPECT_FALSE(popup.isVisible());
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(first.isNull());

  QThread::msleep(350);
  popup.toggle(QRect(100, 0, 24, 24));
  EXPECT_TRUE(popup.isVisible());
  EXPECT_EQ(made, 2);
  popup.toggle(QRect(100, 0, 24, 24));  // a click on the item while open closes it
  EXPECT_FALSE(popup.isVisible());
}

TEST(Scene, WithoutATrayThePanelOpensInAWindowUnlessNothingIsToShow) {
  ensureGuiApp();  // off screen: no tray comes up
  StoreHarness world;
  world.start();
  Updater updater(nullptr, nullptr, [] {});
  StoreBridge bridge(world.store(), updater);
  const auto content = [](QWidget* parent) { return new QLabel("panel", parent); };
  Scene window(bridge, content, Scene::WithoutTray::window);
  Scene nothing(bridge, content, Scene::WithoutTray::nothing);
  bool tourOpen = true;
  Scene held(bridge, content, Scene::WithoutTray::window, [&tourOpen] { return tourOpen; });
  ASSERT_TRUE(waitUntil([&] { return window.window() != nullptr; }, std::chrono::seconds(10)));
  EXPECT_TRUE(window.window()->isVisible());
  EXPECT_TRUE(window.window()->endsProgram());
  EXPECT_EQ(nothing.window(), nullptr);
  EXPECT_EQ(nothing.tray(), nullptr);
  // The window does not open on top of the first-run tour, but once it has ended.
  pump(std::chrono::milliseconds(500));
  EXPECT_FALSE(held.present()) << "a second start shows the tour instead";
  EXPECT_EQ(held.window(), nullptr);
  tourOpen = false;
  EXPECT_TRUE(waitUntil([&] { return held.window() != nullptr; }));
  EXPECT_TRUE(held.present());
  EXPECT_TRUE(held.window()->isVisible());
}

// A later start shows the window without a tray even when the user minimised it.
TEST(PanelWindow, PresentingBringsBackAMinimisedWindow) {
  ensureGuiApp();
  PanelWindow window(new QLabel("panel"));
  window.setEndsProgram(false);
  window.show();
  window.setWindowState(Qt::WindowMinimized);
  ASSERT_TRUE(window.isMinimized());
  window.present();
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(window.isVisible());
}

// The task list shows the doll for the tour and for the window without a tray, not a blank.
TEST(WindowIcons, TheTourAndTheWindowWithoutATrayCarryTheDoll) {
  ensureGuiApp();
  StoreHarness world;
  world.start();
  Updater updater(nullptr, nullptr, [] {});
  StoreBridge bridge(world.store(), updater);
  Welcome welcome(bridge, [] { return std::nullopt; });
  welcome.show();
  ASSERT_NE(welcome.window(), nullptr);
  PanelWindow window(new QLabel("panel"));
  for (QWidget* shown : {welcome.window(), static_cast<QWidget*>(&window)}) {
    const QIcon icon = shown->windowIcon();
    for (const int side : {16, 32, 48, 256}) {
      EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
      const QImage picture = icon.pixmap(QSize(side, side), 1.0).toImage();
      ASSERT_EQ(picture.size(), QSize(side, side));
      EXPECT_EQ(picture.pixelColor(0, 0).alpha(), 0) << side;
      EXPECT_EQ(picture.pixelColor(side / 2, side * 3 / 4), QColor(239, 74, 60)) << side << ": the doll's red body";
    }
  }
}

// Where the compositor places windows: a window of a fixed size, closed as a popup would be.
TEST(PanelPopup, PlacedByTheCompositorItIsAFixedSizeWindowThatClosesOnEscapeAndOnLosingFocus) {
  ensureGuiApp();
  PanelPopup popup(
      [](QWidget* parent) {
        auto* content = new QLabel("panel", parent);
        content->setFixedSize(480, 600);
        return content;
      },
      PanelPopup::Placement::byCompositor);
  QWidget elsewhere;
  struct Row {
    const char* how;
    std::function<void()> close;
  };
  const Row rows[] = {
      {"Escape",
       [&popup] {
         QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&popup, &escape);
       }},
      {"another window takes the focus",
       [&elsewhere] {
         elsewhere.show();
         QApplication::setActiveWindow(&elsewhere);
       }},
      {"a second click on the item", [&popup] { popup.toggle(std::nullopt); }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.how);
    QThread::msleep(350);  // apart from the last closing
    popup.toggle(std::nullopt);
    ASSERT_TRUE(popup.isVisible());
    QApplication::setActiveWindow(&popup);
    pump(std::chrono::milliseconds(50));
    EXPECT_TRUE(popup.isVisible()) << "closed while it had the focus";
    EXPECT_FALSE(popup.windowFlags().testFlag(Qt::Popup));
    EXPECT_EQ(popup.minimumSize(), QSize(480, 600));
    EXPECT_EQ(popup.maximumSize(), QSize(480, 600));
    row.close();
    EXPECT_TRUE(waitUntil([&] { return !popup.isVisible(); }));
  }
}

// The share of pixels in a square of the image whose colour is close to `colour`.
double share(const QImage& image, QRect square, QColor colour) {
  int close = 0;
  for (int y = square.top(); y <= square.bottom(); ++y)
    for (int x = square.left(); x <= square.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      close += pixel.alpha() > 200 && std::abs(pixel.red() - colour.red()) < 30 &&
               std::abs(pixel.green() - colour.green()) < 30 && std::abs(pixel.blue() - colour.blue()) < 30;
    }
  return static_cast<double>(close) / (square.width() * square.height());
}

// The tooltip gives the leftovers a look saw; after a failed look it says that it could not look
// and why, not a count that is no longer known.
TEST(TrayIcon, TheToolTipSaysWhenALookFailed) {
  StoreHarness world;
  world.procs = {makeProc(10, "closed", false, 600, 0)};
  Store& store = world.start();
  world.executor.drain();
  EXPECT_EQ(trayToolTip(store).toStdString(), "tavlin\n1 leftover process from 1 closed session  \u00b7  \u2013");
  world.lookFailure = "no file descriptor left";
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(trayToolTip(store).toStdString(), "tavlin\nCould not look at the processes: no file descriptor left");
}

// A tray that shows the title alone (lxqt-panel) still gives the count in words, on one line; one
// that shows the description under it (waybar, xfce4-panel) reads on without the count twice.
TEST(TrayToolTip, TheTitleGivesTheCountOnOneLineAndTheDescriptionTheRest) {
  StoreHarness world;
  Store& store = world.start();
  world.executor.drain();
  struct Row {
    const char* what;
    std::vector<Proc> procs;
    std::optional<std::string> failure;
    std::string title, description;
  };
  const Row rows[] = {
      {"nothing left", {}, std::nullopt, "tavlin  \u00b7  All clean", ""},
      {"one", {makeProc(10, "closed", false, 600, 5ull << 20)}, std::nullopt, "tavlin  \u00b7  1 leftover process",
       "from 1 closed session  \u00b7  5 MB"},
      {"two, under a megabyte",
       {makeProc(10, "closed", false, 600, 100 << 10), makeProc(11, "closed", false, 600, 0)},
       std::nullopt,
       "tavlin  \u00b7  2 leftover processes",
       "from 1 closed session  \u00b7  <1 MB"},
      {"a failed look", {makeProc(10, "closed", false)}, "no file descriptor left",
       "tavlin  \u00b7  Could not look at the processes", "no file descriptor left"},
  };
  for (const Row& row : rows) {
    world.procs = row.procs;
    world.lookFailure = row.failure;
    store.refresh();
    world.executor.drain();
    const TrayToolTipTexts texts = trayToolTipTexts(store);
    EXPECT_EQ(texts.title, row.title) << row.what;
    EXPECT_EQ(texts.title.find('\n'), std::string::npos) << row.what;
    EXPECT_EQ(texts.description, row.description) << row.what;
  }
}

// A tray of 16 pixels that takes the 16-pixel picture: its count reads there too (a 3, not a J),
// and "99+" is three glyphs, not a smudge of a text shrunk to fit.
TEST(TrayIcon, TheSmallestPictureStillReadsItsCount) {
  ensureGuiApp();
  for (const int count : {1, 3, 8, 12, 150}) {
    EXPECT_GE(badgeTextPixels(trayImage(count, 16)), 5) << count;
    EXPECT_GE(badgeTextPixels(trayImage(count, 22)), 5) << count;
  }
  const std::vector<QRect> glyphs = badgeGlyphs(trayImage(150, 16));
  EXPECT_EQ(glyphs.size(), 3u);
  for (const QRect& glyph : glyphs) EXPECT_GE(std::min(glyph.width(), glyph.height()), 3);
}

// An XEmbed tray's icon is painted by Qt at the tray's size from the nearest picture: one drawn for
// that size, not one shrunk, whose digits blur. At scale 2 the common 22 takes 44 pixels.
TEST(TrayIcon, QtsIconHoldsAPictureDrawnForEachCommonTraySize) {
  ensureGuiApp();
  const QIcon icon = trayIcon(TrayPicture{3, false});
  for (const auto& [side, scale, drawnFor] : {std::tuple{16, 1.0, 16}, {22, 1.0, 22}, {24, 1.0, 24}, {16, 2.0, 32},
                                               {22, 2.0, 44}, {24, 2.0, 48}}) {
    const QImage shown =
        icon.pixmap(QSize(side, side), scale).toImage().convertToFormat(QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(shown, trayImage(3, drawnFor)) << side << " at scale " << scale;
    EXPECT_GE(badgeTextPixels(shown), 5) << side << " at scale " << scale;
  }
}

TEST(TrayIcon, TheCountGoesOnABadgeOverTheOpenDoll) {
  ensureGuiApp();
  const QColor red(255, 59, 48), light(239, 74, 60);
  const QImage clean = trayImage(0, 64), three = trayImage(3, 64), many = trayImage(120, 64);
  const QRect badge(44, 50, 20, 14), body(16, 8, 32, 30);
  EXPECT_EQ(clean.size(), QSize(64, 64));
  EXPECT_EQ(clean.pixelColor(0, 0).alpha(), 0);
  EXPECT_GT(share(clean, body, light), 0.3);
  // The badge is red like the doll: a white ring sets it apart.
  EXPECT_EQ(share(clean, badge, Qt::white), 0);
  EXPECT_GT(share(three, badge, Qt::white), 0.05);
  EXPECT_GT(share(three, badge, red), 0.3);
  EXPECT_GT(share(many, QRect(8, 50, 12, 12), red), 0.3);  // "99+" needs a wider badge
  EXPECT_EQ(trayBadge(3), "3");
  EXPECT_EQ(trayBadge(99), "99");
  EXPECT_EQ(trayBadge(100), "99+");

  const QString folder = qEnvironmentVariable("TAVLIN_PICTURES");
  if (!folder.isEmpty()) {
    QImage strip(4 * 72, 2 * 72, QImage::Format_ARGB32_Premultiplied);
    strip.fill(QColor(40, 40, 40));
    QPainter painter(&strip);
    painter.fillRect(QRect(0, 72, strip.width(), 72), QColor(235, 235, 235));
    const std::int64_t counts[] = {0, 1, 12, 150};
    for (int row = 0; row < 2; ++row)
      for (int i = 0; i < 4; ++i) painter.drawImage(QPoint(4 + i * 72, 4 + row * 72), trayImage(counts[i], 64));
    painter.end();
    EXPECT_TRUE(strip.save(folder + "/tray-icons.png"));
  }
}

// Until a look has succeeded the tray does not show the closed doll alone, which says that nothing
// is left: an orange "!" stands where the count would, and the tooltip says why. A look that
// fails after one succeeded keeps the picture of what that one saw.
TEST(TrayIcon, UntilALookSucceedsTheDollWearsAWarning) {
  ensureGuiApp();
  StoreHarness world;
  world.lookFailure = "/proc is not the kernel's process table";
  Store& store = world.start();
  world.executor.drain();
  EXPECT_EQ(trayPicture(store), (TrayPicture{0, true}));
  EXPECT_EQ(trayToolTip(store).toStdString(),
            "tavlin\nCould not look at the processes: /proc is not the kernel's process table");
  const QColor orange(255, 149, 0), light(239, 74, 60);
  const QRect badge(44, 50, 20, 14), body(16, 8, 32, 30);
  const QImage unseen = trayImage(trayPicture(store), 64), clean = trayImage(0, 64);
  EXPECT_GT(share(unseen, badge, orange), 0.3);
  EXPECT_GT(share(unseen, badge, Qt::white), 0.05);
  EXPECT_GT(share(unseen, body, light), 0.3);
  EXPECT_EQ(share(clean, badge, orange), 0);

  world.lookFailure.reset();
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(trayPicture(store), (TrayPicture{0, false}));
  world.lookFailure = "no file descriptor left";
  store.refresh();
  world.executor.drain();
  EXPECT_EQ(trayPicture(store), (TrayPicture{0, false}));

  // Each state at the sizes trays ask for, on a dark and a light tray, to be looked at.
  const QString folder = qEnvironmentVariable("TAVLIN_PICTURES");
  if (folder.isEmpty()) return;
  const TrayPicture states[] = {{0, false}, {0, true}, {3, false}};
  const int sides[] = {16, 22, 32};
  QImage strip(3 * 3 * 40, 2 * 40, QImage::Format_RGB32);
  QPainter painter(&strip);
  painter.fillRect(QRect(0, 0, strip.width(), 40), QColor(40, 40, 40));
  painter.fillRect(QRect(0, 40, strip.width(), 40), QColor(235, 235, 235));
  for (int row = 0; row < 2; ++row)
    for (int state = 0; state < 3; ++state)
      for (int size = 0; size < 3; ++size)
        painter.drawImage(QPoint((state * 3 + size) * 40 + 4, row * 40 + 4), trayImage(states[state], sides[size]));
  painter.end();
  EXPECT_TRUE(strip.save(folder + "/tray-unseen.png"));
}

// CIE L*a*b* of an opaque sRGB colour (D65).
std::array<double, 3> lab(QColor colour) {
  const auto linear = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  const double r = linear(colour.redF()), g = linear(colour.greenF()), b = linear(colour.blueF());
  const double xyz[3] = {(0.4124 * r + 0.3576 * g + 0.1805 * b) / 0.95047, 0.2126 * r + 0.7152 * g + 0.0722 * b,
                         (0.0193 * r + 0.1192 * g + 0.9505 * b) / 1.08883};
  double f[3];
  for (int i = 0; i < 3; ++i) f[i] = xyz[i] > 0.008856 ? std::cbrt(xyz[i]) : 7.787 * xyz[i] + 16.0 / 116;
  return {116 * f[1] - 16, 500 * (f[0] - f[1]), 200 * (f[1] - f[2])};
}

// How far apart two colours look (CIE 1976): about 2 is just noticeable, 40 plainly different.
double difference(QColor a, QColor b) {
  const auto x = lab(a), y = lab(b);
  return std::hypot(x[0] - y[0], x[1] - y[1], x[2] - y[2]);
}

// The icon laid on a tray of one colour.
QImage onTray(const QImage& icon, QColor tray) {
  QImage laid(icon.size(), QImage::Format_RGB32);
  laid.fill(tray);
  QPainter(&laid).drawImage(0, 0, icon);
  return laid;
}

// A doll that is only an outline on one kind of tray cannot be made out there: most of what it
// covers must look plainly different from the tray, on light trays and dark ones alike.
TEST(TrayIcon, TheDollStandsOutOnLightAndDarkTrays) {
  ensureGuiApp();
  const QColor trays[] = {QColor(255, 255, 255), QColor(237, 236, 235), QColor(214, 214, 214),
                          QColor(128, 128, 128), QColor(48, 48, 48),    QColor(0, 0, 0)};
  for (const TrayPicture& state : {TrayPicture{0, false}, TrayPicture{3, false}, TrayPicture{0, true}}) {
    const std::int64_t leftovers = state.leftovers;
    const QImage icon = trayImage(state, 64);
    // The doll's own shape, its rim left out.
    const QImage doll = Icon::render(leftovers > 0 ? Icon::openDocument() : Icon::closedDocument(), 64.0 / Icon::kPoints);
    for (const QColor& tray : trays) {
      const QImage laid = onTray(icon, tray);
      int covered = 0, apart = 0;
      for (int y = 0; y < icon.height(); ++y)
        for (int x = 0; x < icon.width(); ++x) {
          if (doll.pixelColor(x, y).alpha() < 200) continue;
          ++covered;
          apart += difference(laid.pixelColor(x, y), tray) >= 40;
        }
      ASSERT_GT(covered, 64 * 64 / 8);
      EXPECT_GT(static_cast<double>(apart) / covered, 0.8)
          << leftovers << " leftovers" << (state.unseen ? ", unseen," : "") << " on " << tray.name().toStdString();
    }
  }

  // At scale 2 of a 22-point tray, on each tray colour, to be looked at.
  const QString folder = qEnvironmentVariable("TAVLIN_PICTURES");
  if (folder.isEmpty()) return;
  constexpr int kSide = 44, kCell = 56;
  const std::int64_t counts[] = {0, 1, 12, 150};
  QImage strip(4 * kCell, static_cast<int>(std::size(trays)) * kCell, QImage::Format_RGB32);
  QPainter painter(&strip);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (std::size_t row = 0; row < std::size(trays); ++row) {
    painter.fillRect(QRect(0, static_cast<int>(row) * kCell, strip.width(), kCell), trays[row]);
    for (int i = 0; i < 4; ++i)
      painter.drawImage(QRect(i * kCell + 6, static_cast<int>(row) * kCell + 6, kSide, kSide),
                        trayImage(counts[i], 64));
  }
  painter.end();
  EXPECT_TRUE(strip.save(folder + "/tray-contrast.png"));
}

}  // namespace
