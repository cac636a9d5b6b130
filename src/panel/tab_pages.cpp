/*
 * Builds each panel tab's page on the store bridge; panelPages returns the makers in tab order.
 */
#include "panel/tab_pages.h"

#include "app/store.h"
#include "panel/about_view.h"
#include "panel/disk_view.h"
#include "panel/session_list.h"
#include "panel/sessions_view.h"
#include "panel/settings_view.h"

QWidget* makeLeftoverTab(StoreBridge& bridge, QWidget* parent) {
  // The leftover tab is a SessionList over the store's orphans, with its own empty-state title and
  // line.
  return new SessionList(
      bridge, [](const Store& store) -> const std::vector<SessionGroup>& { return store.orphans(); }, true,
      "No leftover processes", "Nothing started by a closed Claude Code session is still running.", parent);
}

QWidget* makeSessionsTab(StoreBridge& bridge, QWidget* parent) {
  return new SessionsView(bridge, parent);
}

QWidget* makeDiskTab(StoreBridge& bridge, QWidget* parent) {
  return new DiskView(bridge, parent);
}

QWidget* makeSettingsTab(StoreBridge& bridge, QWidget* parent) {
  return new SettingsView(bridge, parent);
}

std::array<PageMaker, kPanelTabCount> panelPages(const std::function<void()>& showTour) {
  // A capturing lambda rather than a free function, because it keeps its own copy of showTour for
  // the About page.
  const auto makeAboutTab = [showTour](StoreBridge& bridge, QWidget* parent) -> QWidget* {
    return new AboutView(bridge, showTour, builtAboutAddresses(), parent);
  };
  return {makeLeftoverTab, makeSessionsTab, makeDiskTab, makeSettingsTab, makeAboutTab};
}
