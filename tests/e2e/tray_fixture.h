#pragma once
// A virtual display with a system tray on its top right edge, for running the real tray
// application as a throwaway user and looking at the screen: its windows found by class name
// through xdotool, clicked, closed as a window manager would ask, and grabbed. Skipped without
// Xvfb, trayer and xdotool.
#ifdef TAVLIN_MODULE

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QRect>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>
#include <xcb/xcb.h>

#include "cli_fixture.h"
#include "support/child_process.h"

// Polls every 100 ms until done holds; false when limit passed first.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit);

class TrayE2E : public CliE2E {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The user has seen the tour already, so only the tray shows.
  void tourSeen();
  // The user's settings file, as tavlin reads it at the start.
  void writeSettings(const std::string& json);
  // DISPLAY, and a session bus of the user's own when dbus-daemon is there (the runtime folder
  // comes with the user).
  std::vector<std::string> desktopEnvironment();

  // tavlin as the user, its standard error kept. At the end of the test it is asked to quit as a
  // session's end asks (SIGTERM), and the test fails unless it then ends cleanly with no
  // sanitizer's report.
  UserProcess& startTavlin(UserProcess::Options options, std::vector<std::string> arguments = {});
  // What a tavlin that startTavlin started has written to its standard error so far.
  std::string errorsOf(const UserProcess& tavlin) const;
  // Starts tavlin again beside the running copy, plainly and then with "--welcome": each start
  // hands over and ends with status 0, the running copy opens its panel and then its tour, and
  // the tray keeps one icon.
  void expectLaterStartsToHandOver(const std::vector<std::string>& environment);

  std::string xdotool(std::vector<std::string> arguments);
  // Windows of a class name: all of them, or only those shown.
  std::vector<std::string> windows(const std::string& className, bool shownOnly = false);
  QRect geometry(const std::string& window);
  // Where a window's own area lies on the screen, without the frame a window manager puts round it.
  QRect placeOnScreen(const std::string& window);
  // A property of 32-bit values (CARDINAL, WINDOW, ATOM) of a window, or of the root window when
  // `window` is empty; empty when there is none.
  std::vector<uint32_t> property(const std::string& window, const std::string& propertyName);
  // The first shown window of tavlin whose size fits: its number, or its place.
  std::optional<std::string> shownWindowId(const std::function<bool(QSize)>& fits);
  std::optional<QRect> shownWindow(const std::function<bool(QSize)>& fits);
  QImage grab(QRect area);
  void click(QPoint at);
  // Asks the window to close, as its close button would.
  void close(const std::string& window);
  // True once the program that owns the window has handled every event that reached it before:
  // it answers pings sent to the window, as window managers ping to see whether a program hangs.
  // False when it answers none within the limit, as a program whose event loop has ended.
  bool caughtUp(const std::string& window);
  // The tray, when the fixture was told not to start it with the display.
  void startTray();
  void savePicture(const QImage& image, const char* file);

  bool trayAtStart = true;  // set false in a fixture's constructor
  std::string screenSize = "1280x800";  // or set there
  std::unique_ptr<ChildProcess> display;
  std::unique_ptr<ChildProcess> tray;
  std::unique_ptr<QGuiApplication> screen;
  std::string name;
  std::optional<std::string> previousDisplay;

 private:
  struct Started {
    UserProcess* process;
    std::string errors;  // the file with its standard error
  };
  void startDisplay();
  void endTavlins();

  std::vector<Started> m_tavlins;
};

// The first line of a sanitizer's report in a program's standard error; empty when there is none.
std::string sanitizerReport(const std::string& errors);

// The atom of that name on the server.
xcb_atom_t internAtom(xcb_connection_t* x, const std::string& atomName);

// Pixels close to the colour, opaque.
int pixelsLike(const QImage& image, QColor colour);

// Tray icons are small; the panel is exactly its size.
bool isIconSized(QSize size);
bool isPanelSized(QSize size);

#endif
