#pragma once
// The tray item as the rest of the program reaches it: the update notification, the tour and the
// snapshot mode click it to open the panel, and the tour's pointer is placed under it. The
// application hands each of them a function that finds it: present while a tray shows the item,
// absent otherwise.
#include <QRect>
#include <functional>
#include <optional>

struct TrayItem {
  std::function<void()> click;                   // as a click on the item: opens the panel, or closes it
  std::function<std::optional<QRect>()> geometry;  // the item on the screen, when the tray tells it
};

// Main thread only; each call looks again.
using TrayItemFinder = std::function<std::optional<TrayItem>()>;
