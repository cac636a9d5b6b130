#ifdef TAVLIN_MODULE

#include "tray_fixture.h"

#include <QPixmap>
#include <QScreen>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/spawn.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kTrayer = "/usr/bin/trayer";
const char* const kXdotool = "/usr/bin/xdotool";
const char* const kBus = "/usr/bin/dbus-daemon";

}  // namespace

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

void TrayE2E::SetUp() {
  for (const char* tool : {kXvfb, kTrayer, kXdotool})
    if (!fs::exists(tool)) GTEST_SKIP() << "needs " << tool << " for a virtual display with a tray";
  CliE2E::SetUp();
  if (IsSkipped() || HasFatalFailure()) return;
  user->install(TAVLIN_MODULE, "libtavlin_gui.so");
  startDisplay();
}

void TrayE2E::TearDown() {
  screen.reset();  // before its display goes
  CliE2E::TearDown();
  tray.reset();
  // Asked to end, the server removes its lock and socket from /tmp; killed, it would leave them.
  if (display) {
    display->signal(SIGTERM);
    display->waitForEnd(5s);
  }
  display.reset();
  if (previousDisplay) setenv("DISPLAY", previousDisplay->c_str(), 1);
}

// A free display number, its server, and a tray on its top right edge.
void TrayE2E::startDisplay() {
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
  if (trayAtStart) startTray();
  if (HasFatalFailure()) return;
  static int argc = 3;
  static char program[] = "tray_e2e", option[] = "-platform", platform[] = "xcb";
  static char* argv[] = {program, option, platform, nullptr};
  screen = std::make_unique<QGuiApplication>(argc, argv);
}

void TrayE2E::startTray() {
  tray = std::make_unique<ChildProcess>(std::vector<std::string>{
      kTrayer, "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24", "--tint",
      "0x303030", "--transparent", "true", "--alpha", "0", "--SetDockType", "true"});
  ASSERT_TRUE(waitFor([&] { return !windows("trayer").empty(); }, 15s)) << "the tray did not come up";
}

void TrayE2E::tourSeen() {
  const std::string settings = user->home() + "/.config/tavlin";
  fs::create_directories(settings);
  std::ofstream(settings + "/defaults.json") << R"({"tourSeen":1})";
  user->own(user->home() + "/.config");
}

std::vector<std::string> TrayE2E::desktopEnvironment() {
  std::vector<std::string> environment{"DISPLAY=" + name};
  if (fs::exists(kBus)) {
    const std::string bus = user->home() + "/bus";
    start({kBus, "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus});
    EXPECT_TRUE(waitFor([&] { return fs::exists(bus); }, 10s)) << "no session bus";
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus);
  }
  return environment;
}

std::string TrayE2E::xdotool(std::vector<std::string> arguments) {
  return platform::spawn({kXdotool, std::move(arguments), {{"DISPLAY", name}}}).output;
}

std::vector<std::string> TrayE2E::windows(const std::string& className, bool shownOnly) {
  std::vector<std::string> search{"search"};
  if (shownOnly) search.push_back("--onlyvisible");
  search.insert(search.end(), {"--classname", className});
  return lines(xdotool(search));
}

QRect TrayE2E::geometry(const std::string& window) {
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

std::optional<QRect> TrayE2E::shownWindow(const std::function<bool(QSize)>& fits) {
  for (const std::string& window : windows("tavlin", true))
    if (const QRect where = geometry(window); fits(where.size())) return where;
  return std::nullopt;
}

QImage TrayE2E::grab(QRect area) {
  return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

void TrayE2E::click(QPoint at) {
  xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

void TrayE2E::close(const std::string& window) {
  xcb_connection_t* x = xcb_connect(name.c_str(), nullptr);
  ASSERT_FALSE(xcb_connection_has_error(x));
  const auto atom = [x](const std::string& atomName) {
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(atomName.size()), atomName.c_str()), nullptr);
    const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    std::free(reply);
    return found;
  };
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = static_cast<xcb_window_t>(std::stoul(window));
  message.type = atom("WM_PROTOCOLS");
  message.data.data32[0] = atom("WM_DELETE_WINDOW");
  message.data.data32[1] = XCB_CURRENT_TIME;
  xcb_send_event(x, 0, message.window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  xcb_flush(x);
  xcb_disconnect(x);
}

void TrayE2E::savePicture(const QImage& image, const char* file) {
  if (const char* folder = std::getenv("TAVLIN_PICTURES")) {
    EXPECT_TRUE(image.save(QString(folder) + "/" + file));
  }
}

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

bool isIconSized(QSize size) { return size.width() > 0 && size.width() < 64 && size.height() < 64; }

bool isPanelSized(QSize size) { return size == QSize(480, 600); }

#endif
