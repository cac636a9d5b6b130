/*
 * Keeps the one button in a function-local static, empty until set; readers get a copy of it.
 */
#include "tour/menu_bar_button.h"

namespace Welcome {

namespace {

std::optional<MenuBarButton>& current() {
  static std::optional<MenuBarButton> button;
  return button;
}

}  // namespace

std::optional<MenuBarButton> menuBarButton() { return current(); }

void setMenuBarButton(std::optional<MenuBarButton> button) { current() = std::move(button); }

}  // namespace Welcome
