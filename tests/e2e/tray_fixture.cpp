/*
 * Runs the GUI end-to-end tests against a private Xvfb display with an optional trayer tray,
 * starting tavlin copies as a throwaway user and inspecting their windows through xdotool and raw
 * xcb requests. SetUp checks for the tools, runs the base setup, installs the module and brings up
 * the display. The display, DISPLAY variable and QGuiApplication then serve every window query,
 * grab, click, close and ping. Each tavlin started is recorded with its error file, so TearDown
 * can ask them all to quit and check how each ended before the screen, tray and display are taken
 * down in that order.
 */
#ifdef TAVLIN_MODULE

#include "tray_fixture.h"

#include <QPixmap>
#include <QScreen>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <sstream>
#include <thread>
#include <unistd.h>
#include <xcb/xcb.h>

#include "platform/spawn.h"
#include "support/file_checks.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Fixed tool paths. SetUp skips the test when any of the first three is missing, while the bus
// daemon is used only when present.
const char* const kXvfb = "/usr/bin/Xvfb";
const char* const kTrayer = "/usr/bin/trayer";
const char* const kXdotool = "/usr/bin/xdotool";
const char* const kBus = "/usr/bin/dbus-daemon";

// Quitting waits a few seconds for work under way; a sanitizer's leak check at the exit and a
// loaded machine take more.
constexpr auto kQuitLimit = 60s;

// Fontconfig keeps its caches for the life of the process, and LeakSanitizer reports them at exit
// once text has been laid out: they are not ours.
const char* const kLeaksNotOurs = "leak:libfontconfig.so\n";

// The display's number, as the server writes it once it takes connections; empty when it ends or
// the limit passes first.
std::string readDisplayNumber(int from, ChildProcess& server, std::chrono::milliseconds limit) {
  // Reads one byte at a time, polling 100 ms between tries, so a server that dies or a deadline
  // that passes is noticed even when nothing is written.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  std::string number;
  while (server.running() && std::chrono::steady_clock::now() < deadline) {
    pollfd ready{from, POLLIN, 0};
    // A timeout or a failed poll just loops back to the running and deadline checks.
    if (::poll(&ready, 1, 100) <= 0) continue;
    char digit = 0;
    // End of file or a read error gives up and returns empty, as does a deadline that passes
    // before the newline arrives.
    if (::read(from, &digit, 1) != 1) break;
    if (digit == '\n') return number;
    number += digit;
  }
  return {};
}

// Succeeds only when a full client connection is made; the connection is closed either way.
bool displayAnswers(const std::string& display) {
  xcb_connection_t* x = xcb_connect(display.c_str(), nullptr);
  const bool answers = !xcb_connection_has_error(x);
  xcb_disconnect(x);
  return answers;
}

// A window manager's WM_PROTOCOLS message: the protocol, a time stamp, and a word more.
void sendProtocol(xcb_connection_t* x, xcb_window_t window, xcb_atom_t protocol, uint32_t time, uint32_t more) {
  // The three data words are the protocol atom, a time stamp, and one more word whose meaning
  // depends on the protocol.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = window;
  message.type = internAtom(x, "WM_PROTOCOLS");
  message.data.data32[0] = protocol;
  message.data.data32[1] = time;
  message.data.data32[2] = more;
  // With propagation off and an empty event mask, the X server delivers the event to the client
  // that created the window.
  xcb_send_event(x, 0, window, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
  // A round trip: the server has handled the message before the caller hangs up. A request still
  // unread when its client hangs up may be dropped, and the window would never hear of it.
  std::free(xcb_get_input_focus_reply(x, xcb_get_input_focus(x), nullptr));
}

// Waits for the answer to a ping: the same message, sent back to the root window.
bool pongCame(xcb_connection_t* x, xcb_atom_t ping, uint32_t serial, xcb_window_t window,
              std::chrono::steady_clock::time_point deadline) {
  // The deadline is shared by the caller across pings, so later pings get only what is left of it.
  while (std::chrono::steady_clock::now() < deadline) {
    xcb_generic_event_t* event = xcb_poll_for_event(x);
    if (!event) {
      // A broken connection can never deliver the pong, so there is no point waiting out the
      // deadline.
      if (xcb_connection_has_error(x)) return false;
      pollfd ready{xcb_get_file_descriptor(x), POLLIN, 0};
      ::poll(&ready, 1, 100);
      continue;
    }
    bool answer = false;
    // The high bit marks events that arrive through SendEvent, as a pong does, so it is masked off
    // before the type is compared.
    if ((event->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
      const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
      // A pong echoes all three words, so matching the ping atom, the serial sent as time stamp
      // and the target window tells this answer apart from earlier ones. Any other event is
      // dropped.
      answer = message->data.data32[0] == ping && message->data.data32[1] == serial && message->data.data32[2] == window;
    }
    std::free(event);
    if (answer) return true;
  }
  return false;
}

}  // namespace

// Passing 0 for only-if-exists creates the atom when needed. A failed request yields
// XCB_ATOM_NONE.
xcb_atom_t internAtom(xcb_connection_t* x, const std::string& atomName) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, static_cast<uint16_t>(atomName.size()), atomName.c_str()), nullptr);
  const xcb_atom_t found = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return found;
}

// Returns the first line carrying an AddressSanitizer or LeakSanitizer error or an
// undefined-behaviour runtime error, or an empty string when there is none.
std::string sanitizerReport(const std::string& errors) {
  std::istringstream lines(errors);
  for (std::string line; std::getline(lines, line);)
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:"})
      if (line.find(mark) != std::string::npos) return line;
  return {};
}

// Checks the condition first, so a condition that already holds returns at once. The loop can
// overrun the limit by up to one 100 ms sleep plus one check.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

// The tool check comes before the base setup, so a skipped test starts nothing that would need
// ending.
void TrayE2E::SetUp() {
  for (const char* tool : {kXvfb, kTrayer, kXdotool})
    if (!fs::exists(tool)) GTEST_SKIP() << "needs " << tool << " for a virtual display with a tray";
  CliE2E::SetUp();
  // Stops when the base setup skipped or failed, since there is then no user to install for.
  if (IsSkipped() || HasFatalFailure()) return;
  user->install(TAVLIN_MODULE, "libtavlin_gui.so");
  startDisplay();
}

// The order matters: each tavlin needs its display and bus to quit, the Qt application needs its
// display, and the tray goes before the display it sits on.
void TrayE2E::TearDown() {
  endTavlins();  // while its display and its bus are still there
  screen.reset();  // before its display goes
  CliE2E::TearDown();
  tray.reset();
  // Asked to end, the server removes its lock and socket from /tmp; killed, it would leave them.
  if (display) {
    display->signal(SIGTERM);
    display->waitForEnd(5s);
  }
  display.reset();
  // DISPLAY is put back only when it was set before startDisplay.
  if (previousDisplay) setenv("DISPLAY", previousDisplay->c_str(), 1);
}

// A display whose number its server chooses, and a tray on its top right edge once it answers.
void TrayE2E::startDisplay() {
  // Kept so TearDown can restore it.
  if (const char* old = std::getenv("DISPLAY")) previousDisplay = old;
  // Both ends are close-on-exec. Only the write end is cleared next, so Xvfb inherits that end
  // alone.
  int named[2];
  ASSERT_EQ(::pipe2(named, O_CLOEXEC), 0);
  ::fcntl(named[1], F_SETFD, 0);  // the server's end
  // Without -noreset the server resets when its last client leaves, as the check below that it
  // answers does, and turns away the next client for a moment.
  display = std::make_unique<ChildProcess>(std::vector<std::string>{
      kXvfb, "-displayfd", std::to_string(named[1]), "-noreset", "-screen", "0", screenSize + "x24", "-nolisten", "tcp",
      "-ac"});
  ::close(named[1]);
  // The parent's write end is already closed, so once the server dies the read sees end of file
  // and stops early.
  const std::string number = readDisplayNumber(named[0], *display, 30s);
  ::close(named[0]);
  ASSERT_FALSE(number.empty()) << "the display did not start";
  // A server that writes "7" gives the name ":7".
  name = ":" + number;
  // The number comes once the server takes connections; a client that connects tells for sure.
  ASSERT_TRUE(waitFor([&] { return displayAnswers(name) || !display->running(); }, 10s) && display->running())
      << "the display does not answer";
  // The tray, the Qt application and the xdotool calls all reach the display through this name.
  setenv("DISPLAY", name.c_str(), 1);
  if (trayAtStart) startTray();
  // startTray reports a failure with a fatal assertion; in that case no Qt application is built.
  if (HasFatalFailure()) return;
  // These are static because QGuiApplication needs argc and argv to stay valid for as long as it
  // lives. "-platform xcb" makes it use this X display.
  static int argc = 3;
  static char program[] = "tray_e2e", option[] = "-platform", platform[] = "xcb";
  static char* argv[] = {program, option, platform, nullptr};
  screen = std::make_unique<QGuiApplication>(argc, argv);
}

void TrayE2E::startTray() {
  tray = std::make_unique<ChildProcess>(std::vector<std::string>{
      kTrayer, "--edge", "top", "--align", "right", "--widthtype", "request", "--height", "24", "--tint",
      "0x303030", "--transparent", "true", "--alpha", "0", "--SetDockType", "true"});
  // A trayer window showing up means the tray is up. A tray that exits ends the wait early, and
  // the test fails unless the tray is still running.
  ASSERT_TRUE(waitFor([&] { return !windows("trayer").empty() || !tray->running(); }, 15s) && tray->running())
      << "the tray did not come up";
}

UserProcess& TrayE2E::startTavlin(UserProcess::Options options, std::vector<std::string> arguments) {
  // The suppressions file is written once per user folder and left readable by every user.
  const std::string suppressions = user->folder() + "/leaks-not-ours";
  if (!fs::exists(suppressions)) {
    std::ofstream(suppressions) << kLeaksNotOurs;
    fs::permissions(suppressions, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                      fs::perms::others_read);
  }
  const char* leakOptions = std::getenv("LSAN_OPTIONS");
  // An existing value is kept and joined with a colon: "detect_leaks=1" becomes
  // "detect_leaks=1:suppressions=…". An unset or empty value gives just the suppressions entry.
  options.environment.push_back("LSAN_OPTIONS=" + std::string(leakOptions ? leakOptions : "") +
                                (leakOptions && *leakOptions ? ":" : "") + "suppressions=" + suppressions);
  // Numbered by how many copies came before, so the first copy writes tavlin-errors-0 and no two
  // copies share a file.
  options.errors = user->folder() + "/tavlin-errors-" + std::to_string(m_tavlins.size());
  arguments.insert(arguments.begin(), binary);
  UserProcess& tavlin = start(std::move(arguments), options);
  // errorsOf and endTavlins find each copy and its error file through this record.
  m_tavlins.push_back({&tavlin, options.errors});
  return tavlin;
}

// Matches by address, so only a copy returned by startTavlin is found. Any other copy gets an
// empty string.
std::string TrayE2E::errorsOf(const UserProcess& tavlin) const {
  for (const Started& started : m_tavlins)
    if (started.process == &tavlin) return readText(started.errors);
  return {};
}

// A second start should exit with status 0 and make the running copy show its 480 by 600 panel.
// After that the copy must still answer pings and show exactly one icon-sized window. Starting
// again with --welcome must bring up the 640 by 500 tour.
void TrayE2E::expectLaterStartsToHandOver(const std::vector<std::string>& environment) {
  const ThrowawayUser::Finished second = user->run({binary}, environment, 30s);
  EXPECT_EQ(second.status, 0) << second.errors;
  EXPECT_TRUE(waitFor([&] { return shownWindow(isPanelSized).has_value(); }, 10s)) << "the running copy opened no panel";
  const std::optional<std::string> panel = shownWindowId(isPanelSized);
  ASSERT_TRUE(panel);
  ASSERT_TRUE(caughtUp(*panel)) << "tavlin no longer handles events";
  int icons = 0;
  // Each shown tavlin window adds one when it is icon-sized and nothing otherwise.
  for (const std::string& window : windows("tavlin", true)) icons += isIconSized(geometry(window).size());
  EXPECT_EQ(icons, 1);

  const ThrowawayUser::Finished welcome = user->run({binary, "--welcome"}, environment, 30s);
  EXPECT_EQ(welcome.status, 0) << welcome.errors;
  EXPECT_TRUE(waitFor([&] { return shownWindow([](QSize size) { return size == QSize(640, 500); }).has_value(); }, 10s))
      << "the running copy showed no tour";
}

void TrayE2E::endTavlins() {
  // All copies are signalled before any is waited on, so they quit side by side and the waits do
  // not add up.
  for (const Started& started : m_tavlins) started.process->signal(SIGTERM);
  for (const Started& started : m_tavlins) {
    UserProcess& tavlin = *started.process;
    const bool ended = tavlin.waitForEnd(kQuitLimit);
    const std::string errors = readText(started.errors);
    EXPECT_TRUE(ended) << "tavlin did not quit when asked\n" << errors;
    if (ended) {
      // The exit status means something only for a copy that ended. The signal number helps when
      // it was killed.
      EXPECT_EQ(tavlin.exitStatus(), 0) << "tavlin ended by signal " << tavlin.endSignal().value_or(0) << "\n" << errors;
    }
    EXPECT_EQ(sanitizerReport(errors), "") << errors;
  }
  // Cleared so that the copies ended here are not signalled or checked again.
  m_tavlins.clear();
}

void TrayE2E::tourSeen() {
  writeSettings(R"({"tourSeen":1})");
}

void TrayE2E::writeSettings(const std::string& json) {
  const std::string settings = user->home() + "/.config/tavlin";
  // The settings folder may not exist yet in a fresh home.
  fs::create_directories(settings);
  std::ofstream(settings + "/defaults.json") << json;
  user->own(user->home() + "/.config");
}

// DISPLAY is always set. A session bus is added only when the daemon exists, and it is ended by
// the base fixture rather than checked like a tavlin.
std::vector<std::string> TrayE2E::desktopEnvironment() {
  std::vector<std::string> environment{"DISPLAY=" + name};
  if (fs::exists(kBus)) {
    const std::string bus = user->home() + "/bus";
    start({kBus, "--session", "--nofork", "--nopidfile", "--address=unix:path=" + bus});
    // The socket file appears once the daemon listens, so its presence marks the bus as ready.
    EXPECT_TRUE(waitFor([&] { return fs::exists(bus); }, 10s)) << "no session bus";
    environment.push_back("DBUS_SESSION_BUS_ADDRESS=unix:path=" + bus);
  }
  return environment;
}

// Returns only what xdotool prints, run against this fixture's display.
std::string TrayE2E::xdotool(std::vector<std::string> arguments) {
  return platform::spawn({kXdotool, std::move(arguments), {{"DISPLAY", name}}}).output;
}

std::vector<std::string> TrayE2E::windows(const std::string& className, bool shownOnly) {
  std::vector<std::string> search{"search"};
  if (shownOnly) search.push_back("--onlyvisible");
  search.insert(search.end(), {"--classname", className});
  // One window id per output line; the list is empty when nothing matches.
  return lines(xdotool(search));
}

// Parses xdotool's KEY=value output. For "WIDTH=480" the width is 480. Keys that are absent leave
// their value at 0.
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

// Asks the server directly and maps the window's corner to root coordinates, so the result is
// on-screen even for a window inside another. The rectangle stays empty when either reply fails.
QRect TrayE2E::placeOnScreen(const std::string& window) {
  xcb_connection_t* x = xcb_connect(name.c_str(), nullptr);
  QRect place;
  const auto id = static_cast<xcb_window_t>(std::stoul(window));
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
  xcb_get_geometry_reply_t* size = xcb_get_geometry_reply(x, xcb_get_geometry(x, id), nullptr);
  xcb_translate_coordinates_reply_t* origin =
      xcb_translate_coordinates_reply(x, xcb_translate_coordinates(x, id, root, 0, 0), nullptr);
  if (size && origin) place = QRect(origin->dst_x, origin->dst_y, size->width, size->height);
  std::free(size);
  std::free(origin);
  xcb_disconnect(x);
  return place;
}

// An empty window string reads from the root window. At most 64 32-bit words are fetched.
std::vector<uint32_t> TrayE2E::property(const std::string& window, const std::string& propertyName) {
  xcb_connection_t* x = xcb_connect(name.c_str(), nullptr);
  const xcb_window_t id = window.empty() ? xcb_setup_roots_iterator(xcb_get_setup(x)).data->root
                                         : static_cast<xcb_window_t>(std::stoul(window));
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      x, xcb_get_property(x, 0, id, internAtom(x, propertyName), XCB_GET_PROPERTY_TYPE_ANY, 0, 64), nullptr);
  std::vector<uint32_t> values;
  if (reply && reply->format == 32) {
    const auto* first = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    // The value length is in bytes, so 8 bytes give 2 values. Properties that are absent or not
    // 32-bit yield an empty vector.
    values.assign(first, first + xcb_get_property_value_length(reply) / 4);
  }
  std::free(reply);
  xcb_disconnect(x);
  return values;
}

// Returns the first shown tavlin window, in xdotool's order, whose size passes the test.
std::optional<std::string> TrayE2E::shownWindowId(const std::function<bool(QSize)>& fits) {
  for (const std::string& window : windows("tavlin", true))
    if (fits(geometry(window).size())) return window;
  return std::nullopt;
}

std::optional<QRect> TrayE2E::shownWindow(const std::function<bool(QSize)>& fits) {
  for (const std::string& window : windows("tavlin", true))
    if (const QRect where = geometry(window); fits(where.size())) return where;
  return std::nullopt;
}

QImage TrayE2E::grab(QRect area) {
  // Window id 0 grabs from the whole screen, so the area is in screen coordinates. This needs the
  // Qt application built in startDisplay.
  return QGuiApplication::primaryScreen()->grabWindow(0, area.x(), area.y(), area.width(), area.height()).toImage();
}

void TrayE2E::click(QPoint at) {
  // Moves the pointer and presses button 1 in a single xdotool run.
  xdotool({"mousemove", std::to_string(at.x()), std::to_string(at.y()), "click", "1"});
}

// Asks the window to close the way a window manager would. A connection failure is reported but
// not fatal.
void TrayE2E::close(const std::string& window) {
  xcb_connection_t* x = xcb_connect(name.c_str(), nullptr);
  EXPECT_FALSE(xcb_connection_has_error(x));
  if (!xcb_connection_has_error(x))
    sendProtocol(x, static_cast<xcb_window_t>(std::stoul(window)), internAtom(x, "WM_DELETE_WINDOW"), XCB_CURRENT_TIME, 0);
  xcb_disconnect(x);
}

bool TrayE2E::caughtUp(const std::string& window) {
  xcb_connection_t* x = xcb_connect(name.c_str(), nullptr);
  bool answered = !xcb_connection_has_error(x);
  if (answered) {
    // The answer goes to the root window, for whoever listens there.
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(x)).data->root;
    // Selecting substructure events on the root is what lets this connection receive the pong,
    // which is sent to the root.
    const uint32_t listen = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(x, root, XCB_CW_EVENT_MASK, &listen);
    const xcb_atom_t ping = internAtom(x, "_NET_WM_PING");
    const auto target = static_cast<xcb_window_t>(std::stoul(window));
    // One 20 s budget covers both pings.
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    // Twice: what handling the events before the first ping caused in turn (a press that a popup
    // let go of, sent on to the window under it) is in before the second.
    for (uint32_t serial = 1; serial <= 2 && answered; ++serial) {
      // The serial goes in the time stamp and the target in the third word, and pongCame checks
      // for both in the reply.
      sendProtocol(x, target, ping, serial, target);
      answered = pongCame(x, ping, serial, target, deadline);
    }
  }
  xcb_disconnect(x);
  return answered;
}

void TrayE2E::savePicture(const QImage& image, const char* file) {
  // Pictures are saved only when TAVLIN_PICTURES names a folder. The file name is taken relative
  // to it.
  if (const char* folder = std::getenv("TAVLIN_PICTURES")) {
    EXPECT_TRUE(image.save(QString(folder) + "/" + file));
  }
}

int pixelsLike(const QImage& image, QColor colour) {
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      // A pixel counts when each channel is within 39 of the colour, so with red 100 a pixel with
      // red 139 counts and one with red 140 does not. Alpha is ignored.
      count += std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40 &&
               std::abs(pixel.blue() - colour.blue()) < 40;
    }
  return count;
}

// Zero width is excluded because geometry leaves the width at 0 when xdotool reports none.
bool isIconSized(QSize size) { return size.width() > 0 && size.width() < 64 && size.height() < 64; }

// Only an exact 480 by 600 window counts as the panel.
bool isPanelSized(QSize size) { return size == QSize(480, 600); }

#endif
