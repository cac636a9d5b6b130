#pragma once
// The picture and the tooltip of the tray item. A tray shows no text beside its icon, so the
// leftover count goes into the image, on a badge over the open doll; the closed doll stands alone
// while there are none, and wears an orange "!" while no look has succeeded. The doll is the status item's template image, drawn in the doll's red with
// a dark rim so that it reads on dark and light panels alike.
#include <QImage>
#include <QString>
#include <cstdint>

class Store;

// What the tray item shows: the leftover count, or, until a look has succeeded, that nothing is
// known of what is left (the closed doll with an orange "!" where the count would go).
struct TrayPicture {
  std::int64_t leftovers = 0;
  bool unseen = false;
  bool operator==(const TrayPicture&) const = default;
};
TrayPicture trayPicture(const Store& store);

// A square image of `pixels` on a side (after the application object exists: the badge has text).
QImage trayImage(const TrayPicture& picture, int pixels);
QImage trayImage(std::int64_t leftovers, int pixels);
// Reads the dolls and loads the badge's font now, at start, so that the first count to show does
// not hold up the event loop in the middle of a refresh.
void prepareTrayImages(int pixels);
// The badge's text: the count, or "99+" past two digits.
QString trayBadge(std::int64_t leftovers);
// The header's summary line, or why the last look failed: the tooltip's description.
QString trayDescription(const Store& store);
// "tavlin" over the description, for trays whose tooltip is one text.
QString trayToolTip(const Store& store);
