#pragma once
// The panel's five pages, as the composition root hands them to ContentView: each page is made
// when its tab is selected and deleted when another one is.
#include <array>
#include <functional>

#include "panel/content_view.h"

class QWidget;
class StoreBridge;

QWidget* makeLeftoverTab(StoreBridge& bridge, QWidget* parent);
QWidget* makeSessionsTab(StoreBridge& bridge, QWidget* parent);
QWidget* makeDiskTab(StoreBridge& bridge, QWidget* parent);
QWidget* makeSettingsTab(StoreBridge& bridge, QWidget* parent);

// The five in the order of the tabs; the About tab's "Show the tour" runs showTour.
std::array<PageMaker, kPanelTabCount> panelPages(const std::function<void()>& showTour);
