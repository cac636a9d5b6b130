// The tray application as a user meets it: a virtual display with a system tray, tavlin started
// as a throwaway user who has one leftover process, its icon found in the tray and clicked, and
// the panel seen with the count. Screenshots go to $TAVLIN_PICTURES when that is set. Skipped
// without Xvfb, trayer and xdotool.
#ifdef TAVLIN_MODULE

#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "support/file_checks.h"
#include "support/gui/badge_text.h"
#include "tray_fixture.h"

namespace {

using namespace std::chrono_literals;

TEST_F(TrayE2E, TheTrayIconOpensThePanelWithTheLeftoverCount) {
  UserProcess& claude = startClaude();
  startChild(claude, {"/bin/sleep", "611"});
  claude.end();  // the session is gone: its child is a leftover

  tourSeen();
  UserProcess::Options options;
  options.environment = desktopEnvironment();
  UserProcess& app = startTavlin(options);

  // The icon sits in the tray and shows the count on its red badge once the first scan is in.
  std::optional<QRect> icon;
  ASSERT_TRUE(waitFor([&] { return (icon = shownWindow(isIconSized)).has_value() || !app.running(); }, 30s));
  ASSERT_TRUE(app.running()) << "tavlin ended";
  ASSERT_TRUE(icon) << "no tray icon of tavlin";
  const QColor badge(255, 59, 48);
  EXPECT_TRUE(waitFor([&] { return pixelsLike(grab(*icon), badge) > 4; }, 30s)) << "the icon shows no count";
  // Drawn for the tray's size, not shrunk from a larger picture: the digit reads (the badge's red
  // is close to the doll's, so this is also what tells that the count shows).
  EXPECT_TRUE(waitFor([&] { return badgeTextPixels(grab(*icon)) >= 5; }, 30s)) << "the count on the badge is a blur";
  savePicture(grab(QRect(icon->right() - 120, 0, 121, 26)).scaled(726, 156), "tray-e2e-icon.png");

  // A click opens the panel under the icon, its header's doll open over the leftover.
  click(icon->center());
  std::optional<QRect> panel;
  ASSERT_TRUE(waitFor([&] { return (panel = shownWindow(isPanelSized)).has_value(); }, 10s)) << "no panel";
  EXPECT_GE(panel->top(), icon->bottom());
  EXPECT_TRUE(panel->contains(QPoint(icon->center().x(), panel->top())));
  const QColor innerDoll(255, 194, 51);
  const QRect doll(panel->x() + 14, panel->y() + 14, 36, 36);
  EXPECT_TRUE(waitFor([&] { return pixelsLike(grab(doll), innerDoll) > 10; }, 10s)) << "the header's doll is closed";
  savePicture(grab(QRect(0, 0, 1280, 800)), "tray-e2e-panel.png");

  // A second click on the icon closes it and does not open it again.
  const std::optional<std::string> iconWindow = shownWindowId(isIconSized);
  ASSERT_TRUE(iconWindow);
  click(icon->center());
  EXPECT_TRUE(waitFor([&] { return !shownWindow(isPanelSized); }, 10s));
  ASSERT_TRUE(caughtUp(*iconWindow)) << "tavlin no longer handles events";
  EXPECT_FALSE(shownWindow(isPanelSized)) << "the closing click opened the panel again";
  EXPECT_TRUE(app.running());
}

// Picked again from the desktop's menu while it runs: the running copy answers, the new start
// ends at once, and the tray keeps one icon.
TEST_F(TrayE2E, ASecondStartHandsOverToTheRunningCopy) {
  tourSeen();
  const std::vector<std::string> environment = desktopEnvironment();
  UserProcess::Options options;
  options.environment = environment;
  UserProcess& app = startTavlin(options);
  std::optional<QRect> icon;
  ASSERT_TRUE(waitFor([&] { return (icon = shownWindow(isIconSized)).has_value() || !app.running(); }, 30s));
  ASSERT_TRUE(icon) << "no tray icon of tavlin";

  expectLaterStartsToHandOver(environment);
  if (HasFatalFailure()) return;
  // The command line goes on as ever beside it.
  EXPECT_EQ(user->run({binary, "--list"}, environment).status, 0);
  EXPECT_TRUE(app.running());
}

// A second virtual display of the same user, without a tray; ended politely when the value goes,
// so the server leaves no lock behind.
struct SecondDisplay {
  std::unique_ptr<ChildProcess> server;
  std::string name;

  SecondDisplay() {
    for (int number = 500 + ::getpid() % 400; !server && number < 1000; number += 11) {
      if (std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      name = ":" + std::to_string(number);
      server = std::make_unique<ChildProcess>(
          std::vector<std::string>{"/usr/bin/Xvfb", name, "-screen", "0", "800x600x24", "-nolisten", "tcp", "-ac"});
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (!waitFor([&] { return std::filesystem::exists(socket) || !server->running(); }, 10s) || !server->running())
        server.reset();
    }
  }
  ~SecondDisplay() {
    if (!server) return;
    server->signal(SIGTERM);
    server->waitForEnd(5s);
  }
};

// Started again on another display while it runs on the first: the new start says where tavlin
// runs and fails, rather than ending quietly while the tour opens where the user is not.
TEST_F(TrayE2E, AStartOnAnotherDisplaySaysWhereTavlinRuns) {
  tourSeen();
  const std::vector<std::string> environment = desktopEnvironment();
  UserProcess::Options options;
  options.environment = environment;
  UserProcess& app = start({binary}, options);
  ASSERT_TRUE(waitFor([&] { return shownWindow(isIconSized).has_value() || !app.running(); }, 30s));
  ASSERT_TRUE(app.running());

  const SecondDisplay other;
  ASSERT_TRUE(other.server) << "no second display number was free";
  std::vector<std::string> there = environment;
  for (std::string& entry : there)
    if (entry.starts_with("DISPLAY=")) entry = "DISPLAY=" + other.name;
  const ThrowawayUser::Finished welcome = user->run({binary, "--welcome"}, there, 30s);
  EXPECT_EQ(welcome.status, 1);
  EXPECT_NE(welcome.errors.find("tavlin: tavlin already runs on another display (x11 " + name + ")"), std::string::npos)
      << welcome.errors;
  EXPECT_FALSE(shownWindow([](QSize size) { return size == QSize(640, 500); })) << "the tour opened on the first display";
  EXPECT_TRUE(app.running());
}

// A desktop with no tray when tavlin starts: none at all, or a StatusNotifierItem host on the
// session bus (the stand-in of tests/helpers/sni_host.cpp), which the test asks and calls as the
// user through dbus-send.
class NoXEmbedTrayE2E : public TrayE2E {
 protected:
  NoXEmbedTrayE2E() { trayAtStart = false; }

  // The host, recording what it reads of the items into `record()`; true once it owns the
  // watcher's name. `host` is its process.
  bool startHost() {
    host = &start({user->install(TAVLIN_SNI_HOST, "sni_host"), record()}, options);
    return waitFor([&] { return call({"--dest=org.kde.StatusNotifierWatcher", "/StatusNotifierWatcher",
                                      "org.freedesktop.DBus.Properties.Get",
                                      "string:org.kde.StatusNotifierWatcher",
                                      "string:IsStatusNotifierHostRegistered"})
                                    .status == 0; },
                   30s);
  }
  std::string record() { return user->home() + "/items"; }
  // The item's block, which ends with its pictures.
  bool itemRecorded() { return readText(record()).find("\npixmaps ") != std::string::npos; }

  // The values of the record's lines that start with `key` and a space, in order.
  std::vector<std::string> allRecorded(const std::string& key) {
    std::vector<std::string> values;
    for (const std::string& line : lines(readText(record())))
      if (line.starts_with(key + " ")) values.push_back(line.substr(key.size() + 1));
    return values;
  }
  // The last of them; empty when there is none.
  std::string recorded(const std::string& key) {
    const std::vector<std::string> values = allRecorded(key);
    return values.empty() ? std::string() : values.back();
  }

  // A call on the session bus, as the user, answered or failed within the limit.
  ThrowawayUser::Finished call(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"/usr/bin/dbus-send", "--session", "--print-reply", "--reply-timeout=20000"});
    return user->run(arguments, options.environment, 30s);
  }
  // A call on the item the host recorded.
  ThrowawayUser::Finished callItem(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "--dest=" + recorded("item"));
    return call(std::move(arguments));
  }

  // True once the tray item on the bus answers a question, which it does only while tavlin's
  // event loop runs.
  bool itemAnswers() {
    const ThrowawayUser::Finished answer = callItem(
        {"/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get", "string:org.kde.StatusNotifierItem", "string:Title"});
    return answer.status == 0 && answer.output.find("\"tavlin\"") != std::string::npos;
  }

  // The menu entry of that label, clicked as a tray's menu does.
  ThrowawayUser::Finished clickEntry(const std::string& label) {
    std::string id;
    for (const std::string& entry : allRecorded("entry"))
      if (entry.ends_with(" " + label)) id = entry.substr(0, entry.find(' '));
    EXPECT_FALSE(id.empty()) << "no entry " << label << " in the menu: " << readText(record());
    return callItem({recorded("menu"), "com.canonical.dbusmenu.Event", "int32:" + id, "string:clicked", "variant:int32:0",
                     "uint32:0"});
  }

  std::optional<std::string> shownPanelWindow() { return shownWindowId(isPanelSized); }

  // Whether an item that registered with the host still answers on the bus (Qt's own item takes a
  // connection of its own, whose name the host records).
  bool answersAt(const std::string& item) {
    const ThrowawayUser::Finished answer =
        call({"--dest=" + item, "/StatusNotifierItem", "org.freedesktop.DBus.Properties.Get",
              "string:org.kde.StatusNotifierItem", "string:Id"});
    return answer.status == 0;
  }
  // Every item that registered but the last one (ours) is gone from the bus.
  bool onlyTheLastItemAnswers() {
    const std::vector<std::string> items = allRecorded("item");
    for (std::size_t i = 0; i + 1 < items.size(); ++i)
      if (items[i] != items.back() && answersAt(items[i])) return false;
    return true;
  }

  // Every shown window of tavlin with its place, for a failure's message.
  std::string shownWindows() {
    std::string shown;
    for (const std::string& window : windows("tavlin", true)) {
      const QRect where = geometry(window);
      shown += "\n" + window + " at " + std::to_string(where.x()) + ", " + std::to_string(where.y()) + " sized " +
               std::to_string(where.width()) + " x " + std::to_string(where.height()) + " named " +
               xdotool({"getwindowname", window});
    }
    return shown;
  }

  // tavlin as the user who has seen the tour, on this display and bus.
  UserProcess& startTavlinHere() {
    tourSeen();
    if (options.environment.empty()) options.environment = desktopEnvironment();
    tavlin = &startTavlin(options);
    return *tavlin;
  }

  // tavlin with no tray: its panel's window, once the tray's few seconds have passed; absent when
  // none showed.
  std::optional<std::string> startWithoutTray() {
    UserProcess& app = startTavlinHere();
    std::optional<std::string> window;
    waitFor([&] { return (window = shownPanelWindow()).has_value() || !app.running(); }, 30s);
    return window;
  }

  UserProcess::Options options;
  UserProcess* host = nullptr;
  UserProcess* tavlin = nullptr;  // the last one started here
};

// A desktop whose tray starts after tavlin, as a panel that comes up late at login.
using LateTrayE2E = NoXEmbedTrayE2E;

TEST_F(LateTrayE2E, ATrayThatComesUpLaterTakesTheItemAndClosingTheWindowNoLongerEndsTavlin) {
  const std::optional<std::string> window = startWithoutTray();
  ASSERT_TRUE(window) << "no window without a tray";

  startTray();
  std::optional<std::string> iconWindow;
  ASSERT_TRUE(waitFor([&] { return (iconWindow = shownWindowId(isIconSized)).has_value(); }, 30s))
      << "the tray got no icon";
  const QRect icon = geometry(*iconWindow);

  close(*window);
  EXPECT_TRUE(waitFor([&] { return !shownPanelWindow(); }, 10s))
      << "the window did not close: " << *window << shownWindows();
  // A closed window is gone from the display, so the icon is asked.
  ASSERT_TRUE(caughtUp(*iconWindow) && tavlin->running()) << "closing the window ended tavlin although the tray holds it";

  click(icon.center());
  EXPECT_TRUE(waitFor([&] { return shownWindow(isPanelSized).has_value(); }, 10s)) << "the icon opens no panel";
}

// The same with a tray that speaks only StatusNotifierItem, on X11: Qt is not asked about a host
// before one is up, so the one that comes up later still gets the item.
TEST_F(LateTrayE2E, AStatusNotifierTrayThatComesUpLaterOnX11TakesTheItem) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "needs a session bus";
  const std::optional<std::string> window = startWithoutTray();
  ASSERT_TRUE(window) << "no window without a tray";

  ASSERT_TRUE(startHost()) << "the tray did not come up";
  ASSERT_TRUE(waitFor([&] { return itemRecorded(); }, 30s)) << "the tray got no item";
  EXPECT_TRUE(recorded("title").starts_with("tavlin  \u00b7  ")) << readText(record());

  close(*window);
  EXPECT_TRUE(waitFor([&] { return !shownPanelWindow(); }, 10s))
      << "the window did not close: " << *window << shownWindows();
  EXPECT_TRUE(itemAnswers() && tavlin->running()) << "closing the window ended tavlin although the tray holds it";
}

using StatusNotifierE2E = NoXEmbedTrayE2E;

// The tooltip's title gives the count in words on one line, for trays that show only the title;
// its description the rest of the summary, for trays that show it under the title. The tray
// learns of every change of the count.
TEST_F(StatusNotifierE2E, TheToolTipGivesTheCountInTheTitleAndTheRestUnderItAndFollowsTheCount) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "needs a session bus";
  UserProcess& claude = startClaude();
  UserProcess& leftover = startChild(claude, {"/bin/sleep", "613"});
  claude.end();
  // A look every second, so the count follows within the test's patience.
  writeSettings(R"({"tourSeen":1,"refreshInterval":1})");
  options.environment = desktopEnvironment();
  ASSERT_TRUE(startHost()) << "the tray did not come up";
  UserProcess& app = startTavlin(options);
  ASSERT_TRUE(waitFor([&] { return itemRecorded() || !app.running(); }, 30s)) << "the tray got no item";

  // Read when the item registered or on its announcement, whichever came after the first look.
  EXPECT_TRUE(waitFor([&] {
    return recorded("title") == "tavlin  \u00b7  1 leftover process" &&
           recorded("description").starts_with("from 1 closed session  \u00b7  ");
  }, 30s)) << readText(record());
  leftover.end();
  EXPECT_TRUE(waitFor([&] {
    const std::string text = readText(record());
    const std::size_t counted = text.rfind("\ntitle tavlin  \u00b7  1 leftover");
    return text.find("tooltip\ntitle tavlin  \u00b7  All clean\ndescription \nend\n", counted) != std::string::npos;
  }, 30s)) << "no new tooltip for the new count: " << readText(record());
  // One line each: the host writes a line break inside a text as "\n".
  for (const std::string& title : allRecorded("title")) EXPECT_EQ(title.find("\\n"), std::string::npos) << title;
}

// The tray's click toggles the panel; its menu, read over the bus, opens it and quits.
TEST_F(StatusNotifierE2E, TheItemsClickAndMenuReachThePanelAndQuit) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "needs a session bus";
  options.environment = desktopEnvironment();
  ASSERT_TRUE(startHost()) << "the tray did not come up";
  UserProcess& app = startTavlinHere();
  ASSERT_TRUE(waitFor([&] { return allRecorded("entry").size() >= 2 || !app.running(); }, 30s))
      << "the tray read no menu: " << readText(record());
  EXPECT_EQ(allRecorded("entry"), (std::vector<std::string>{"1 Open", "2 Quit"})) << readText(record());

  // The pointer where the click on a tray at the top right would leave it: the panel opens there.
  xdotool({"mousemove", "1270", "10"});
  const std::vector<std::string> activate{"/StatusNotifierItem", "org.kde.StatusNotifierItem.Activate", "int32:1270",
                                          "int32:10"};
  EXPECT_EQ(callItem(activate).status, 0);
  EXPECT_TRUE(waitFor([&] { return shownPanelWindow().has_value(); }, 10s)) << "a click opens no panel" << shownWindows();
  EXPECT_EQ(callItem(activate).status, 0);
  EXPECT_TRUE(waitFor([&] { return !shownPanelWindow(); }, 10s)) << "a second click leaves the panel" << shownWindows();

  EXPECT_EQ(clickEntry("Open").status, 0);
  EXPECT_TRUE(waitFor([&] { return shownPanelWindow().has_value(); }, 10s)) << "Open opens no panel";
  EXPECT_EQ(clickEntry("Quit").status, 0);
  EXPECT_TRUE(app.waitForEnd(30s)) << "Quit did not end tavlin";
  EXPECT_EQ(app.exitStatus(), 0);
}

// xfce4-panel and waybar take the largest of an item's own pictures and shrink it, which blurs the
// badge's digit: the item names its picture in an icon theme of its own as well, where a tray
// finds one drawn for its size. A new count comes under a new name, the old pictures go, and
// nothing is left once tavlin quits.
TEST_F(StatusNotifierE2E, TheItemsPictureIsInAThemeOfItsOwnDrawnForEachSize) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "needs a session bus";
  UserProcess& claude = startClaude();
  std::vector<UserProcess*> leftovers;
  for (int i = 0; i < 3; ++i) leftovers.push_back(&startChild(claude, {"/bin/sleep", "617"}));
  claude.end();
  writeSettings(R"({"tourSeen":1,"refreshInterval":1})");
  options.environment = desktopEnvironment();
  ASSERT_TRUE(startHost()) << "the tray did not come up";
  UserProcess& app = startTavlin(options);
  ASSERT_TRUE(waitFor([&] { return recorded("title").starts_with("tavlin  \u00b7  3 ") || !app.running(); }, 30s))
      << readText(record());
  ASSERT_TRUE(waitFor([&] { return !recorded("name").empty(); }, 30s)) << readText(record());
  const std::string theme = recorded("theme"), three = recorded("name");
  EXPECT_TRUE(readText(theme + "/hicolor/index.theme").find("Directories=16x16/apps,22x22/apps,") != std::string::npos);
  for (const int side : {16, 22, 24, 32, 44, 48, 64}) {
    const std::string folder = theme + "/hicolor/" + std::to_string(side) + "x" + std::to_string(side) + "/apps/";
    const QImage picture(QString::fromStdString(folder + three + ".png"));
    EXPECT_EQ(picture.size(), QSize(side, side)) << folder;
    EXPECT_GE(badgeTextPixels(picture), 5) << folder;
  }

  leftovers.back()->end();
  ASSERT_TRUE(waitFor([&] { return recorded("name") != three; }, 30s)) << readText(record());
  EXPECT_TRUE(std::filesystem::exists(theme + "/hicolor/16x16/apps/" + recorded("name") + ".png"));
  EXPECT_FALSE(std::filesystem::exists(theme + "/hicolor/16x16/apps/" + three + ".png"));
  app.signal(SIGTERM);
  ASSERT_TRUE(app.waitForEnd(60s));
  EXPECT_FALSE(std::filesystem::exists(theme)) << "the theme stayed after tavlin quit";
}

// A panel that offers both kinds of tray, as xfce4-panel and lxqt-panel do: an XEmbed tray on the
// display and a StatusNotifierItem host on the bus.
class BothTraysE2E : public NoXEmbedTrayE2E {
 protected:
  BothTraysE2E() { trayAtStart = true; }

  // The pictures of our own item, one drawn for each size a tray asks for; Qt's item offers a
  // large one and a middle one, which a tray shrinks to mush at 16 pixels.
  static constexpr const char* kOwnPictures = "16x16 22x22 24x24 32x32 44x44 48x48 64x64";
};

TEST_F(BothTraysE2E, OurOwnItemTakesTheHostAndQtsIconShowsNowhere) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "needs a session bus";
  options.environment = desktopEnvironment();
  ASSERT_TRUE(startHost()) << "the host did not come up";
  UserProcess& app = startTavlinHere();
  ASSERT_TRUE(waitFor([&] { return itemRecorded() || !app.running(); }, 30s)) << "the host got no item";
  // On a loaded machine the bus may answer after Qt's icon is up: ours then takes its place.
  EXPECT_TRUE(waitFor([&] { return recorded("pixmaps") == kOwnPictures; }, 10s)) << readText(record());
  EXPECT_TRUE(itemAnswers()) << readText(record());
  EXPECT_TRUE(onlyTheLastItemAnswers()) << "Qt's item stayed: " << readText(record());
  EXPECT_FALSE(shownWindow(isIconSized)) << "an icon in the XEmbed tray as well";
}

// The host comes up after Qt's icon went into the XEmbed tray (a panel whose StatusNotifierItem
// part starts late): our own item takes over, and Qt's icon leaves the XEmbed tray.
TEST_F(BothTraysE2E, AHostThatComesUpLaterTakesTheItemFromTheXEmbedTray) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "needs a session bus";
  UserProcess& app = startTavlinHere();
  ASSERT_TRUE(waitFor([&] { return shownWindow(isIconSized).has_value() || !app.running(); }, 30s))
      << "no icon in the XEmbed tray";

  ASSERT_TRUE(startHost()) << "the host did not come up";
  ASSERT_TRUE(waitFor([&] { return itemRecorded(); }, 30s)) << "the host got no item";
  EXPECT_EQ(recorded("pixmaps"), kOwnPictures) << readText(record());
  EXPECT_TRUE(waitFor([&] { return !shownWindow(isIconSized); }, 10s)) << "Qt's icon stayed in the XEmbed tray";
  EXPECT_TRUE(itemAnswers() && app.running());
  EXPECT_TRUE(onlyTheLastItemAnswers()) << readText(record());
}

// The host goes while the XEmbed tray stays (a panel whose StatusNotifierItem part ends): our own
// item, which nobody shows any more, leaves the bus, and Qt's icon goes into the XEmbed tray with
// the count on its badge.
TEST_F(BothTraysE2E, AHostThatGoesAwayLeavesQtsIconInTheXEmbedTray) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "needs a session bus";
  UserProcess& claude = startClaude();
  startChild(claude, {"/bin/sleep", "619"});
  claude.end();
  options.environment = desktopEnvironment();
  ASSERT_TRUE(startHost()) << "the host did not come up";
  UserProcess& app = startTavlinHere();
  ASSERT_TRUE(waitFor([&] { return recorded("pixmaps") == kOwnPictures || !app.running(); }, 30s))
      << readText(record());
  ASSERT_TRUE(itemAnswers());
  const std::string item = recorded("item");

  host->end();
  std::optional<QRect> icon;
  ASSERT_TRUE(waitFor([&] { return (icon = shownWindow(isIconSized)).has_value(); }, 30s))
      << "no icon in the XEmbed tray once the host went";
  EXPECT_TRUE(waitFor([&] { return badgeTextPixels(grab(*icon)) >= 5; }, 30s)) << "no count on the icon";
  EXPECT_TRUE(waitFor([&] { return !answersAt(item); }, 10s)) << "our item stayed on the bus";
  EXPECT_TRUE(app.running());
}

// The same when the XEmbed tray comes up only after the host went.
TEST_F(LateTrayE2E, AnXEmbedTrayThatComesUpAfterTheHostWentTakesQtsIcon) {
  if (!std::filesystem::exists("/usr/bin/dbus-daemon")) GTEST_SKIP() << "needs a session bus";
  options.environment = desktopEnvironment();
  ASSERT_TRUE(startHost()) << "the host did not come up";
  UserProcess& app = startTavlinHere();
  ASSERT_TRUE(waitFor([&] { return itemRecorded() || !app.running(); }, 30s)) << "the host got no item";
  ASSERT_TRUE(itemAnswers());
  const std::string item = recorded("item");

  host->end();
  startTray();
  EXPECT_TRUE(waitFor([&] { return shownWindow(isIconSized).has_value(); }, 30s)) << "the XEmbed tray got no icon";
  EXPECT_TRUE(waitFor([&] { return !answersAt(item); }, 10s)) << "our item stayed on the bus";
  EXPECT_TRUE(app.running());
}

}  // namespace

#endif
