/*
 * Asks the X server directly, through Qt's own xcb connection, whether a window owns the
 * _NET_SYSTEM_TRAY_S selection for the screen that DISPLAY names. displayScreen turns the DISPLAY
 * value into the screen number that completes the selection's name, and xembedTrayPresent looks
 * that atom up without creating it, then asks for its owner.
 */
#include "gui/xembed_tray.h"

#include <QGuiApplication>
#include <charconv>
#include <cstdlib>
#include <memory>
#include <string>
#include <xcb/xcb.h>

namespace {

// Hands an xcb reply, which the caller must release with free, to std::free when it leaves scope.
template <typename Reply>
using Owned = std::unique_ptr<Reply, decltype(&std::free)>;

}  // namespace

// Takes the digits after the first dot following the last colon: "host:0.1" gives 1, ":0" has no
// dot and gives 0, and ":0.x" or ":0.1a" give 0 because from_chars must read every character to
// the end.
int displayScreen(std::string_view display) {
  const auto colon = display.rfind(':');
  if (colon == std::string_view::npos) return 0;
  const auto dot = display.find('.', colon);
  if (dot == std::string_view::npos) return 0;
  int screen = 0;
  const char* end = display.data() + display.size();
  const auto [last, error] = std::from_chars(display.data() + dot + 1, end, screen);
  return error == std::errc() && last == end && screen >= 0 ? screen : 0;
}

bool xembedTrayPresent() {
  const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  const char* display = std::getenv("DISPLAY");
  const std::string name = "_NET_SYSTEM_TRAY_S" + std::to_string(displayScreen(display ? display : ""));
  // Only an atom that exists: a tray that never ran has not made it, and nothing is left behind.
  const Owned<xcb_intern_atom_reply_t> atom(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, static_cast<uint16_t>(name.size()), name.c_str()),
                            nullptr),
      &std::free);
  if (!atom || atom->atom == XCB_ATOM_NONE) return false;
  const Owned<xcb_get_selection_owner_reply_t> owner(
      xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, atom->atom), nullptr), &std::free);
  // An atom with no owning window means the tray that made it has gone.
  return owner && owner->owner != XCB_WINDOW_NONE;
}
