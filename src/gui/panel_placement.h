#pragma once
// Where the panel's windows go and how tall they get, from what the screen reports. Pure, but for
// the one reader of the screen at the end.
#include <QMargins>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <optional>

class QScreen;

// A screen as Qt reports it: all of it, and the part windows get, less what the desktop's bars and
// docks keep (on X11 the work area the window manager publishes).
struct ScreenArea {
  QRect full;
  QRect available;
};

// The share of the screen's height kept for bars that the desktop has but does not report.
inline constexpr double kUnreportedBarShare = 0.15;

// The room the panel's windows may take. Where the desktop reports what its bars keep (the
// available part is smaller than the screen) that part; where bars may exist unreported
// (`unreportedBars`), the screen less kUnreportedBarShare of its height, centred; else the screen.
QRect panelRoom(ScreenArea screen, bool unreportedBars);

// The popup beside the tray item, or at the cursor when the tray does not say where its item is:
// below an anchor in the upper half of `room`, above one in the lower half, centred on it, and
// inside `room`. Never taller than `size` nor than the room; shorter still where the room between
// the anchor and the room's far edge is, but not below `shortest` (there it may cover the anchor).
QRect popupGeometry(std::optional<QRect> item, QPoint cursor, QSize size, QRect room, int shortest);

// A window of the panel whose frame (title bar and borders) is `frame` around its `client` area:
// no taller than `tallest` and than what the room leaves beside the frame, and moved, frame and
// all, into the room where it lies partly outside. Its client area.
QRect fittedWindow(QRect client, QMargins frame, QRect room, int tallest);

// The room on this screen, as this session's platform reports it: Qt learns of no Wayland bar.
QRect panelRoom(const QScreen& screen);
