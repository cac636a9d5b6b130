#include "gui/app_delegate.h"

#include "app/store.h"
#include "gui/snapshot.h"
#include "tour/welcome.h"

LaunchHook launchHook(bool handedOver, bool snapshotFolder, bool tourSeen, bool welcomeAsked) {
  if (!handedOver) return LaunchHook::nothing;
  if (snapshotFolder) return LaunchHook::snapshot;
  if (!tourSeen || welcomeAsked) return LaunchHook::tour;
  return LaunchHook::nothing;
}

void AppDelegate::applicationDidFinishLaunching(bool welcomeAsked) {
  const bool handedOver = store && updater && bridge;
  switch (launchHook(handedOver, Snapshot::folder.has_value(), handedOver && store->tourSeen(), welcomeAsked)) {
    case LaunchHook::snapshot: return Snapshot::run(*store, *updater);
    case LaunchHook::tour: return Welcome::show(*bridge);
    case LaunchHook::nothing: return;
  }
}
