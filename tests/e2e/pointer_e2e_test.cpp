// The tour's badge as the screen shows it on a desktop without a compositor, where a window's
// see-through pixels show as black: over a white backdrop, every row of the badge's window meets
// the badge in its own yellow, never a dark edge or a box around it, all the while it bobs.
// Without a window manager, and with openbox where it is installed. Skipped without Xvfb, trayer
// and xdotool.
#ifdef TAVLIN_MODULE

#include <filesystem>
#include <thread>
#include <xcb/xcb.h>

#include "tray_fixture.h"

namespace {

using namespace std::chrono_literals;

const char* const kOpenbox = "/usr/bin/openbox";
const QColor kWhite(255, 255, 255);
const QColor kYellow(255, 194, 51);

// A plain white window that the server itself draws, over whatever is below: it stays while the
// value lives.
class Backdrop {
 public:
  Backdrop(const std::string& display, QRect area) : m_x(xcb_connect(display.c_str(), nullptr)) {
    if (xcb_connection_has_error(m_x)) return;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data;
    const xcb_window_t window = xcb_generate_id(m_x);
    const uint32_t values[] = {screen->white_pixel, 1};  // background, override-redirect
    xcb_create_window(m_x, XCB_COPY_FROM_PARENT, window, screen->root, static_cast<int16_t>(area.x()),
                      static_cast<int16_t>(area.y()), static_cast<uint16_t>(area.width()),
                      static_cast<uint16_t>(area.height()), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(m_x, window);
    xcb_flush(m_x);
  }
  ~Backdrop() { xcb_disconnect(m_x); }
  Backdrop(const Backdrop&) = delete;
  Backdrop& operator=(const Backdrop&) = delete;
  bool made() const { return !xcb_connection_has_error(m_x); }

 private:
  xcb_connection_t* m_x;
};

bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

// The first pixel that is not the backdrop, from each end of every row, must be the badge's
// yellow. Empty when so, else where it is not.
std::string foreignEdge(const QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    for (const int step : {1, -1}) {
      int x = step > 0 ? 0 : image.width() - 1;
      while (x >= 0 && x < image.width() && near(image.pixelColor(x, y), kWhite)) x += step;
      if (x < 0 || x >= image.width() || near(image.pixelColor(x, y), kYellow)) continue;
      return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
             image.pixelColor(x, y).name().toStdString();
    }
  }
  return {};
}

class PointerE2E : public TrayE2E, public testing::WithParamInterface<bool> {};

TEST_P(PointerE2E, OnlyTheBadgeShowsWithoutACompositor) {
  const bool windowManager = GetParam();
  if (windowManager && !std::filesystem::exists(kOpenbox)) GTEST_SKIP() << "needs " << kOpenbox;
  UserProcess::Options options;
  options.environment = desktopEnvironment();
  if (windowManager) start({kOpenbox}, options);
  // Under the tray's whole right end, where the badge will hang.
  Backdrop backdrop(name, QRect(600, 24, 680, 300));
  ASSERT_TRUE(backdrop.made());
  UserProcess& app = startTavlin(options);  // a first run: the tour and its badge

  std::optional<QRect> pointer;
  const auto pointerSized = [](QSize size) { return size == QSize(150, 74); };
  ASSERT_TRUE(waitFor([&] { return (pointer = shownWindow(pointerSized)).has_value() || !app.running(); }, 30s));
  ASSERT_TRUE(pointer) << "no badge";
  // Its window and the room it bobs in, all on the backdrop.
  const QRect area = pointer->adjusted(-10, -10, 10, 18).intersected(QRect(600, 24, 680, 300));
  int yellow = 0;
  for (int frame = 0; frame < 30; ++frame) {
    const QImage image = grab(area);
    yellow = std::max(yellow, pixelsLike(image, kYellow));
    const std::string edge = foreignEdge(image);
    if (!edge.empty()) savePicture(image, windowManager ? "pointer-e2e-wm-fault.png" : "pointer-e2e-fault.png");
    ASSERT_EQ(edge, "") << "frame " << frame;
    std::this_thread::sleep_for(47ms);
  }
  EXPECT_GT(yellow, 60 * 30) << "the badge does not show";
  savePicture(grab(area).scaled(area.size() * 4), windowManager ? "pointer-e2e-wm.png" : "pointer-e2e.png");
}

INSTANTIATE_TEST_SUITE_P(WindowManager, PointerE2E, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& test) { return test.param ? "openbox" : "none"; });

}  // namespace

#endif
