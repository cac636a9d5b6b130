// The tray application as a user meets it: a virtual display with a system tray, tavlin started
// as a throwaway user who has one leftover process, its icon found in the tray and clicked, and
// the panel seen with the count. Screenshots go to $TAVLIN_PICTURES when that is set. Skipped
// without Xvfb, trayer and xdotool.
#ifdef TAVLIN_MODULE

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QScreen>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "cli_fixture.h"
#include "platform/spawn.h"
#include "support/child_process.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kTrayer = "/usr/bin/trayer";
const char* const kXdotool = "/usr/bin/xdotool";
const char* const kBus = "/usr/bin/dbus-daemon";

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

class TrayE2E : public CliE2E {
 protected:
  void SetUp() override {
    for (const char* tool : {kXvfb, kTrayer, kXdotool})
      if (!fs::exists(tool)) GTEST_SKIP() << "needs " << tool << " for a virtual display with a tray";
    CliE2E::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    fs::copy_file(TAVLIN_MODULE, user->folder() + "/libtavlin_gui.so");
    startDisplay();
  }
  void TearDown() override {
    screen.reset();  // before its display goes
    CliE2E::TearDown();
    tray.reset();
    display.reset();
    if (previousDisplay) setenv("DISPLAY", previousDisplay->c_str(), 1);
  }

  // A free display number, its server, and a tray on its top right edge.
  void startDisplay() {
    if (const char* old = std::getenv("DISPLAY")) previousDisplay = old;
    for (int number = 90 + ::getpid() % 400; !display && number < 1000; number += 7) {
      if (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) continue;
      name = ":" + std::to_string(number);
      display = std::make_unique<ChildProcess>(
          std::vector<std::string>{kXvfb, name, "-screen", "0", "1280x800x24", "-nolisten", "tcp", "-ac"});
      const std::string socket = "/tmp/.X11-unix/X" + std::to_string(number);
      if (!waitFor([&] { return fs::exists(socket) || !display->running(); }, 10s) || !display->running())
        display.reset();
    }
    ASSERT_TRUE(display) << "no display number was free";
    setenv("DISPLAY", name.c_str(), 1);
    tray = std::make_unique<ChildProcess>(std::vector<std::string>{
        kTrayer, "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24", "--tint",
        "0x303030", "--transparent", "true", "--alpha", "0", "--SetDockType", "true"});
    ASSERT_TRUE(waitFor([&] { return !windows("trayer").empty(); }, 15s)) << "the tray did not come up";
    static int argc = 3;
    static char program[] = "tray_e2e", option[] = "-platform", platform[] = "xcb";
    static char* argv[] = {program, option, platform, nullptr};
    screen = std::make_unique<QGuiApplication>(argc, argv);
  }

  std::string xdotool(std::vector<std::string> arguments) {
    return platform::spawn({kXdotool, std::move(arguments), {{"DISPLAY", name}}}).output;
  }
  // Windows of a class name: all of them, or only those shown.
  std::vector<std::string> windows(const std::string& className, bool shownOnly = false) {
    std::vector<std::string> search{"search"};
    if (shownOnly) search.push_back("--onlyvisible");
    search.insert(search.end(), {"--classname", className});
    return lines(xdotool(search));
  }
  QRect geometry(const std::string& window) {
    int x = 0, y = 0, width = 0, height = 0;
    std::istringstream shell(xdotool({"getwindowgeometry", "--shell", window}));
    for (std::string line; std::getline(shell, line);) {
      const auto at = line.find('=');
      if (at == std::string::npos) continue;
      const int value = std::atoi(line.c_str() + at + 1);
      const std::string key = line.substr(0, at);
      if (key == "X") x = value;
      if (key == "Y") y = value;
      if (key == "WIDTH") width = value;
      if (key == "HEIGHT") height = value;
    }
    return {x, y, width, height};
  }
  // The first shown window of tavlin whose size fits.
  std::optional<QRect> shownWindow(const std::function<bool(QSize)>& fits) {
    for (const std::string& window : windows("tavlin", true))
      if (const QRect where = geometry(window); fits(where.size())) return where;
    return std::nullopt;
  }
  QImage grab(QRect area) {
    return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
  }
  void click(QPoint at) {
    xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
  }
  void savePicture(const QImage& image, const char* file) {
    if (const char* folder = std::getenv("TAVLIN_PICTURES")) {
      EXPECT_TRUE(image.save(QString(folder) + "/" + file));
    }
  }

  std::unique_ptr<ChildProcess> display;
  std::unique_ptr<ChildProcess> tray;
  std::unique_ptr<QGuiApplication> screen;
  std::string name;
  std::optional<std::string> previousDisplay;
};

// Pixels close to the colour, opaque.
int pixelsLike(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      count += std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
               std::abs(pixel.blue() - colour.blue()) < 40;
    }
  return count;
}

TEST_F(TrayE2E, TheTrayIconOpensThePanelWithTheLeftoverCount) {
  UserProcess& claude = startClaude();
  startChild(claude, {"/bin/sleep", "611"});
  claude.end();  // the session is gone: its child is a leftover

  // Seen the tour already, so only the tray shows.
  const std::string settings = user->home() + "/.config/tavlin";
  fs::create_directories(settings);
  std::ofstream(settings + "/defaults.json") << R"({"tourSeen":1})";
  user->own(user->home() + "/.config");
  std::vector<std::string> environment{"DISPLAY=" + name};
  if (fs::exists(kBus)) {
    const std::string bus = user->home() + "/bus";
    start({kBus, "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus});
    ASSERT_TRUE(waitFor([&] { return fs::exists(bus); }, 10s));
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus);
  }
  UserProcess::Options options;
  options.environment = environment;
  UserProcess& app = start({binary}, options);

  // The icon sits in the tray and shows the count on its red badge once the first scan is in.
  const auto small = [](QSize size) { return size.width() > 0 && size.width() < 64 && size.height() < 64; };
  std::optional<QRect> icon;
  ASSERT_TRUE(waitFor([&] { return (icon = shownWindow(small)).has_value() || !app.running(); }, 30s));
  ASSERT_TRUE(app.running()) << "tavlin ended";
  ASSERT_TRUE(icon) << "no tray icon of tavlin";
  const QColor badge(255, 59, 48);
  EXPECT_TRUE(waitFor([&] { return pixelsLike(grab(*icon), badge) > 4; }, 30s)) << "the icon shows no count";
  savePicture(grab(QRect(icon->right() - 120, 0, 121, 26)).scaled(726, 156), "tray-e2e-icon.png");

  // A click opens the panel under the icon, its header's doll open over the leftover.
  click(icon->center());
  const auto panelSized = [](QSize size) { return size == QSize(480, 600); };
  std::optional<QRect> panel;
  ASSERT_TRUE(waitFor([&] { return (panel = shownWindow(panelSized)).has_value(); }, 10s)) << "no panel";
  EXPECT_GE(panel->top(), icon->bottom());
  EXPECT_TRUE(panel->contains(QPoint(icon->center().x(), panel->top())));
  const QColor innerDoll(255, 194, 51);
  const QRect doll(panel->x() + 14, panel->y() + 14, 36, 36);
  EXPECT_TRUE(waitFor([&] { return pixelsLike(grab(doll), innerDoll) > 10; }, 10s)) << "the header's doll is closed";
  savePicture(grab(QRect(0, 0, 1280, 800)), "tray-e2e-panel.png");

  // A second click on the icon closes it and does not open it again.
  click(icon->center());
  EXPECT_TRUE(waitFor([&] { return !shownWindow(panelSized); }, 10s));
  std::this_thread::sleep_for(1s);
  EXPECT_FALSE(shownWindow(panelSized)) << "the closing click opened the panel again";
  EXPECT_TRUE(app.running());
}

}  // namespace

#endif
