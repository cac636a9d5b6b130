/*
 * Picks what starts once the event loop runs: a snapshot script, the welcome tour, or nothing. The
 * script it starts is kept in m_snapshot so that it lives on until stop() or the delegate goes.
 */
#include "gui/app_delegate.h"

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "gui/snapshot.h"
#include "gui/snapshot_script.h"
#include "tour/welcome.h"

// A snapshot folder wins over everything, even on a first run. Otherwise the tour shows when it
// was never seen or "--welcome" asked for it. For example, (false, true, false) gives nothing.
LaunchHook launchHook(bool snapshotFolder, bool tourSeen, bool welcomeAsked) {
  if (snapshotFolder) return LaunchHook::snapshot;
  if (!tourSeen || welcomeAsked) return LaunchHook::tour;
  return LaunchHook::nothing;
}

AppDelegate::AppDelegate(StoreBridge& bridge, Welcome& welcome, std::optional<std::string> snapshotFolder,
                         TrayItemFinder trayItem)
    : m_bridge(bridge),
      m_welcome(welcome),
      m_snapshotFolder(std::move(snapshotFolder)),
      m_trayItem(std::move(trayItem)) {}

AppDelegate::~AppDelegate() = default;

void AppDelegate::applicationDidFinishLaunching(bool welcomeAsked) {
  switch (launchHook(m_snapshotFolder.has_value(), m_bridge.store().tourSeen(), welcomeAsked)) {
    case LaunchHook::snapshot:
      m_snapshot = Snapshot::run(m_bridge.store(), m_bridge.updater(), *m_snapshotFolder, m_trayItem);
      return;
    case LaunchHook::tour: return m_welcome.show();
    case LaunchHook::nothing: return;
  }
}

void AppDelegate::stop() {
  m_snapshot.reset();
}
