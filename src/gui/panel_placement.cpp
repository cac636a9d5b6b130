/*
 * Computes window rectangles from plain screen geometry: panelRoom() picks the usable area,
 * popupGeometry() places the tray popup against its anchor, and fittedWindow() shrinks and shifts
 * a framed window into the room. All three clamp through within(), and only the QScreen overload
 * reads the live screen.
 */
#include "gui/panel_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kGap = 4;  // between the item and the popup

// Where a stretch of `length` that would start at `start` starts to lie within [low, high]; at
// low when it cannot.
int within(int start, int length, int low, int high) {
  // With start 90, length 20 and range 0 to 99, the upper bound is 80, so the result is 80. With
  // length 150, the bound is -50 and max lifts it to low, giving 0.
  return std::clamp(start, low, std::max(low, high + 1 - length));
}

}  // namespace

QRect panelRoom(ScreenArea screen, bool unreportedBars) {
  // A valid available area that differs from the full screen means the desktop reported its bars.
  if (screen.available.isValid() && screen.available != screen.full) return screen.available;
  if (!unreportedBars) return screen.full;
  // A 1080-pixel screen keeps lround(162.0) = 162 pixels, 81 at the top and 81 at the bottom; an
  // odd count puts the extra pixel at the bottom.
  const int kept = static_cast<int>(std::lround(screen.full.height() * kUnreportedBarShare));
  return screen.full.adjusted(0, kept / 2, 0, -(kept - kept / 2));
}

QRect popupGeometry(std::optional<QRect> item, QPoint cursor, QSize size, QRect room, int shortest) {
  // Without a valid item rectangle, the anchor is a 1x1 rectangle at the cursor.
  const QRect anchor = item && item->isValid() ? *item : QRect(cursor, QSize(1, 1));
  const bool upper = anchor.center().y() < room.center().y();
  // The room between the anchor and the far edge, less the gap.
  const int beside = upper ? room.bottom() - anchor.bottom() - kGap : anchor.top() - kGap - room.top();
  // shortest wins over a small gap: with 120 pixels beside and shortest 200, a 500-tall popup gets
  // 200 and, clamped into the room, covers the anchor.
  const int height = std::min({size.height(), room.height(), std::max(beside, shortest)});
  const int x = anchor.center().x() - size.width() / 2;
  // QRect::bottom() is top + height - 1, so the +1 starts just below the anchor.
  const int y = upper ? anchor.bottom() + 1 + kGap : anchor.top() - kGap - height;
  return {QPoint(within(x, size.width(), room.left(), room.right()), within(y, height, room.top(), room.bottom())),
          QSize(size.width(), height)};
}

QRect fittedWindow(QRect client, QMargins frame, QRect room, int tallest) {
  // The room less the frame's top and bottom, so the whole window, title bar included, fits.
  const int height = std::min({client.height(), tallest, room.height() - frame.top() - frame.bottom()});
  const QSize outer(client.width() + frame.left() + frame.right(), height + frame.top() + frame.bottom());
  const int left = within(client.left() - frame.left(), outer.width(), room.left(), room.right());
  const int top = within(client.top() - frame.top(), outer.height(), room.top(), room.bottom());
  // Steps back from the frame's corner to the client area's.
  return {QPoint(left + frame.left(), top + frame.top()), QSize(client.width(), height)};
}

QRect panelRoom(const QScreen& screen) {
  // Any platform name starting with wayland counts, e.g. wayland-egl.
  const bool wayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
  return panelRoom(ScreenArea{screen.geometry(), screen.availableGeometry()}, wayland);
}
