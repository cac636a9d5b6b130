#pragma once
// The panel's five pages in the order of its tabs, as the application hands them to ContentView.
#include <array>

#include "panel/content_view.h"

std::array<PageMaker, kPanelTabCount> panelPages();
