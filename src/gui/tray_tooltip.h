#pragma once
// The tray item's tooltip as a StatusNotifierItem carries it, in two parts. Some trays show its
// title alone (lxqt-panel), others the title over the description (waybar, xfce4-panel): the
// title gives the leftover count in words on one line, the description the rest of the summary,
// so that both read whole and neither says the count twice.
#include <string>

class Store;

struct TrayToolTipTexts {
  std::string title;        // "tavlin", the separator and the count; never markup
  std::string description;  // plain text, empty when there is nothing more to say
  bool operator==(const TrayToolTipTexts&) const = default;
};

// After a failed look, that it could not look and why, not a count that is no longer known.
TrayToolTipTexts trayToolTipTexts(const Store& store);
