#pragma once
// The status item's button as the rest of the program reaches it: the update notification, the
// tour and the snapshot mode click it to open the panel, and the tour's pointer is placed under
// it. The application hands it over while a tray shows the item; absent otherwise.
#include <QRect>
#include <functional>
#include <optional>

namespace Welcome {

struct MenuBarButton {
  std::function<void()> click;                   // as a click on the item: opens the panel, or closes it
  std::function<std::optional<QRect>()> geometry;  // the item on the screen, when the tray tells it
};

// Main thread only.
std::optional<MenuBarButton> menuBarButton();
void setMenuBarButton(std::optional<MenuBarButton> button);

}  // namespace Welcome
