#pragma once
// The pieces the application plugs into the panel and the launch hook: the panel's five pages in
// the order of its tabs, and the welcome tour.
#include <array>

#include "panel/content_view.h"

class StoreBridge;

std::array<PageMaker, kPanelTabCount> panelPages();
void openWelcome(StoreBridge& bridge);
