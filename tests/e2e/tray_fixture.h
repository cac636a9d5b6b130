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
  // DISPLAY, and a session bus of the user's own when dbus-daemon is there (the runtime folder
  // comes with the user).
  std::vector<std::string> desktopEnvironment();

  std::string xdotool(std::vector<std::string> arguments);
  // Windows of a class name: all of them, or only those shown.
  std::vector<std::string> windows(const std::string& className, bool shownOnly = false);
  QRect geometry(const std::string& window);
  // The first shown window of tavlin whose size fits.
  std::optional<QRect> shownWindow(const std::function<bool(QSize)>& fits);
  QImage grab(QRect area);
  void click(QPoint at);
  // Asks the window to close, as its close button would.
  void close(const std::string& window);
  // The tray, when the fixture was told not to start it with the display.
  void startTray();
  void savePicture(const QImage& image, const char* file);

  bool trayAtStart = true;  // set false in a fixture's constructor
  std::unique_ptr<ChildProcess> display;
  std::unique_ptr<ChildProcess> tray;
  std::unique_ptr<QGuiApplication> screen;
  std::string name;
  std::optional<std::string> previousDisplay;

 private:
  void startDisplay();
};

// Pixels close to the colour, opaque.
int pixelsLike(const QImage& image, QColor colour);

// Tray icons are small; the panel is exactly its size.
bool isIconSized(QSize size);
bool isPanelSized(QSize size);

#endif
