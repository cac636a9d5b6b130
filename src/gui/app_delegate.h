#pragma once
// What the application starts once its event loop runs: the snapshot mode when a snapshot folder
// was given, else the welcome tour on a first run or when "--welcome" asks for it.
#include <memory>
#include <optional>
#include <string>

#include "tour/tray_item.h"

class StoreBridge;
class Welcome;
namespace Snapshot {
class Script;
}

enum class LaunchHook { nothing, snapshot, tour };

// tourSeen: the store says the tour was seen.
LaunchHook launchHook(bool snapshotFolder, bool tourSeen, bool welcomeAsked);

// The application owns it and hands it what the hook may start: the store and the updater behind
// the bridge, the tour, the snapshot folder ("--snapshot") and the tray item the snapshot clicks.
class AppDelegate {
 public:
  AppDelegate(StoreBridge& bridge, Welcome& welcome, std::optional<std::string> snapshotFolder,
              TrayItemFinder trayItem);
  ~AppDelegate();
  AppDelegate(const AppDelegate&) = delete;
  AppDelegate& operator=(const AppDelegate&) = delete;

  void applicationDidFinishLaunching(bool welcomeAsked);
  // Drops a snapshot script that still runs (the application quits before it ended), before the
  // store and the updater go.
  void stop();

 private:
  StoreBridge& m_bridge;
  Welcome& m_welcome;
  std::optional<std::string> m_snapshotFolder;
  TrayItemFinder m_trayItem;
  std::unique_ptr<Snapshot::Script> m_snapshot;
};
