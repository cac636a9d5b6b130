// A netbook's 1024 x 600 screen under openbox, with a desktop panel's strip along the top or the
// bottom edge that the window manager keeps out of its work area: the popup of a
// StatusNotifierItem tray, which says nothing of where its item is, and the window where there is
// no tray both stay within that work area, whole; and the window comes back from the taskbar when
// tavlin is started again. Screenshots go to $TAVLIN_PICTURES when that is set. Skipped without
// Xvfb, trayer, xdotool and openbox.
#ifdef TAVLIN_MODULE

#include <filesystem>

#include "support/file_checks.h"
#include "tray_fixture.h"

namespace {

using namespace std::chrono_literals;

const char* const kOpenboxProgram = "/usr/bin/openbox";
const char* const kSessionBus = "/usr/bin/dbus-daemon";
constexpr int kStripHeight = 24;
constexpr uint32_t kNormalState = 1, kIconicState = 3;  // WM_STATE

enum class Strut { none, top, bottom };

// A plain white window of the test's own, managed by the window manager, there while the value
// lives. With a strut it is a desktop panel's empty strip along that edge: a dock window that asks
// the window manager to keep windows off it.
class OwnWindow {
 public:
  OwnWindow(const std::string& display, QRect area, Strut strut = Strut::none)
      : m_x(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(m_x)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
    m_id = xcb_generate_id(m_x);
    const uint32_t background = screen->white_pixel;
    xcb_create_window(m_x, XCB_COPY_FROM_PARENT, m_id, screen->root, static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, &background);
    if (strut != Strut::none) makeStrip(strut == Strut::top, area);
    xcb_map_window(m_x, m_id);
    xcb_flush(m_x);
  }
  ~OwnWindow() { xcb_disconnect(m_x); }
  OwnWindow(const OwnWindow&) = delete;
  OwnWindow& operator=(const OwnWindow&) = delete;
  uint32_t id() const { return m_id; }

 private:
  void makeStrip(bool top, QRect area) {
    const xcb_atom_t dock = internAtom(m_x, "_NET_WM_WINDOW_TYPE_DOCK");
    xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, m_id, internAtom(m_x, "_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32, 1,
                        &dock);
    // Left, right, top, bottom; then where each starts and ends along its edge.
    uint32_t strut[12] = {};
    strut[top ? 2 : 3] = static_cast<uint32_t>(area.height());
    strut[top ? 9 : 11] = static_cast<uint32_t>(area.right());
    xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, m_id, internAtom(m_x, "_NET_WM_STRUT_PARTIAL"), XCB_ATOM_CARDINAL,
                        32, 12, strut);
    xcb_change_property(m_x, XCB_PROP_MODE_REPLACE, m_id, internAtom(m_x, "_NET_WM_STRUT"), XCB_ATOM_CARDINAL, 32, 4,
                        strut);
  }

  xcb_connection_t* m_x;
  xcb_window_t m_id = 0;
};

// The panel's width, and a height between its smallest and its own.
bool isPanelWide(QSize size) {
  return size.width() == 480 && size.height() >= 320 && size.height() <= 600;
}

std::string describe(QRect area) {
  return std::to_string(area.x()) + ", " + std::to_string(area.y()) + " sized " + std::to_string(area.width()) + " x " +
         std::to_string(area.height());
}

class ShortScreenE2E : public TrayE2E {
 protected:
  ShortScreenE2E() {
    trayAtStart = false;
    screenSize = "1024x600";
  }

  void SetUp() override {
    if (!std::filesystem::exists(kOpenboxProgram)) GTEST_SKIP() << "needs " << kOpenboxProgram;
    TrayE2E::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    tourSeen();
    options.environment = desktopEnvironment();
    start({kOpenboxProgram}, options);
  }

  // The work area as the window manager publishes it, on the first desktop.
  QRect workArea() {
    const std::vector<uint32_t> area = property("", "_NET_WORKAREA");
    if (area.size() < 4) return {};
    return QRect(static_cast<int>(area[0]), static_cast<int>(area[1]), static_cast<int>(area[2]),
                 static_cast<int>(area[3]));
  }

  // A strip at that edge, once the window manager keeps it out of the work area.
  std::unique_ptr<OwnWindow> stripAt(bool top) {
    auto strip = std::make_unique<OwnWindow>(name, QRect(0, top ? 0 : 600 - kStripHeight, 1024, kStripHeight),
                                             top ? Strut::top : Strut::bottom);
    const QRect expected(0, top ? kStripHeight : 0, 1024, 600 - kStripHeight);
    EXPECT_TRUE(waitFor([&] { return workArea() == expected; }, 30s)) << "work area " << describe(workArea());
    return strip;
  }

  // The window with its frame round it, as the window manager says it is.
  QRect framed(const std::string& window) {
    const std::vector<uint32_t> frame = property(window, "_NET_FRAME_EXTENTS");  // left, right, top, bottom
    const QRect inner = placeOnScreen(window);
    if (frame.size() < 4) return inner;
    return inner.adjusted(-static_cast<int>(frame[0]), -static_cast<int>(frame[2]), static_cast<int>(frame[1]),
                          static_cast<int>(frame[3]));
  }

  // The window the window manager stacks above all others it manages; 0 for none.
  uint32_t inFront() {
    const std::vector<uint32_t> stacking = property("", "_NET_CLIENT_LIST_STACKING");
    return stacking.empty() ? 0 : stacking.back();
  }

  uint32_t windowState(const std::string& window) {
    const std::vector<uint32_t> state = property(window, "WM_STATE");
    return state.empty() ? 0 : state[0];
  }

  UserProcess::Options options;
};

class ShortScreenTrayE2E : public ShortScreenE2E, public testing::WithParamInterface<bool> {
 protected:
  bool hostUp() {
    const ThrowawayUser::Finished asked =
        user->run({"/usr/bin/dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                   "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.kde.StatusNotifierWatcher"},
                  options.environment, 30s);
    return asked.output.find("boolean true") != std::string::npos;
  }
};

// The tray says nothing of where its item is: the popup opens at the cursor, which lies on the
// panel's strip, and fills the work area beside it, neither over the strip nor past the screen.
TEST_P(ShortScreenTrayE2E, TheStatusNotifierPopupStaysWithinTheWorkArea) {
  if (!std::filesystem::exists(kSessionBus)) GTEST_SKIP() << "needs a session bus";
  const bool top = GetParam();
  const std::unique_ptr<OwnWindow> strip = stripAt(top);
  const std::string record = user->home() + "/items";
  start({user->install(TAVLIN_SNI_HOST, "sni_host"), record}, options);
  ASSERT_TRUE(waitFor([&] { return hostUp(); }, 30s)) << "the tray did not come up";
  UserProcess& app = startTavlin(options);
  ASSERT_TRUE(waitFor([&] { return readText(record).find("\nend\n") != std::string::npos || !app.running(); }, 30s))
      << "the tray got no item";

  // Where a click on the tray's item leaves the pointer; a later start opens the panel there.
  xdotool({"mousemove", "1012", top ? "12" : "588"});
  const ThrowawayUser::Finished second = user->run({binary}, options.environment, 30s);
  EXPECT_EQ(second.status, 0) << second.errors;
  std::optional<QRect> panel;
  ASSERT_TRUE(waitFor([&] { return (panel = shownWindow(isPanelWide)).has_value(); }, 10s)) << "no panel";
  savePicture(grab(QRect(0, 0, 1024, 600)), top ? "short-screen-popup-top.png" : "short-screen-popup-bottom.png");
  const QRect room = workArea();
  EXPECT_TRUE(room.contains(*panel)) << describe(*panel) << " outside the work area " << describe(room);
  EXPECT_EQ(panel->height(), room.height()) << "the panel does not take the room it has";
}

INSTANTIATE_TEST_SUITE_P(Edge, ShortScreenTrayE2E, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& test) { return test.param ? "top" : "bottom"; });

// No tray: the window, its frame and title bar with it, fits the work area above the strip, so its
// footer shows.
TEST_F(ShortScreenE2E, TheWindowWithoutATrayFitsTheWorkArea) {
  const std::unique_ptr<OwnWindow> strip = stripAt(false);
  UserProcess& app = startTavlin(options);
  std::optional<std::string> window;
  ASSERT_TRUE(waitFor([&] { return (window = shownWindowId(isPanelWide)).has_value() || !app.running(); }, 30s))
      << "no window without a tray";
  const QRect room = workArea();
  EXPECT_TRUE(waitFor([&] { return room.contains(framed(*window)); }, 10s))
      << describe(framed(*window)) << " outside the work area " << describe(room);
  savePicture(grab(QRect(0, 0, 1024, 600)), "short-screen-window.png");
}

// Minimised to the taskbar and started again: the window comes back, in front of the window that
// was over it, and takes the focus.
TEST_F(ShortScreenE2E, ASecondStartBringsBackTheMinimisedWindow) {
  UserProcess& app = startTavlin(options);
  std::optional<std::string> window;
  ASSERT_TRUE(waitFor([&] { return (window = shownWindowId(isPanelWide)).has_value() || !app.running(); }, 30s))
      << "no window without a tray";
  // Another program's window, opened later and so in front.
  const OwnWindow other(name, QRect(100, 100, 600, 400));
  ASSERT_TRUE(waitFor([&] { return inFront() == other.id(); }, 10s)) << "the other window is not in front";
  xdotool({"windowminimize", *window});
  ASSERT_TRUE(waitFor([&] { return windowState(*window) == kIconicState; }, 10s)) << "the window was not minimised";

  const ThrowawayUser::Finished second = user->run({binary}, options.environment, 30s);
  EXPECT_EQ(second.status, 0) << second.errors;
  EXPECT_TRUE(waitFor([&] { return windowState(*window) == kNormalState; }, 10s)) << "the window stayed minimised";
  const auto id = static_cast<uint32_t>(std::stoul(*window));
  EXPECT_TRUE(waitFor([&] { return property("", "_NET_ACTIVE_WINDOW") == std::vector<uint32_t>{id}; }, 10s))
      << "the window did not take the focus";
  EXPECT_EQ(inFront(), id) << "the window is not in front";
}

}  // namespace

#endif
