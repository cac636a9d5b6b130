#pragma once
// What the application starts once its event loop runs: the snapshot mode when a snapshot folder
// was given, else the welcome tour on a first run or when "--welcome" asks for it.
class Store;
class StoreBridge;
class Updater;

enum class LaunchHook { nothing, snapshot, tour };

// handedOver: the store and the updater are set; tourSeen: the store says the tour was seen.
LaunchHook launchHook(bool handedOver, bool snapshotFolder, bool tourSeen, bool welcomeAsked);

struct AppDelegate {
  // Set once by the application's set-up, never cleared.
  static inline Store* store = nullptr;
  static inline Updater* updater = nullptr;
  static inline StoreBridge* bridge = nullptr;

  static void applicationDidFinishLaunching(bool welcomeAsked);
};
