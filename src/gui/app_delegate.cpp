#include "gui/app_delegate.h"

#include "gui/pages.h"
#include "gui/snapshot.h"
#include "platform/defaults.h"

LaunchHook launchHook(bool handedOver, bool snapshotFolder, std::int64_t tourSeen, bool welcomeAsked) {
  if (!handedOver) return LaunchHook::nothing;
  if (snapshotFolder) return LaunchHook::snapshot;
  if (tourSeen < 1 || welcomeAsked) return LaunchHook::tour;
  return LaunchHook::nothing;
}

void AppDelegate::applicationDidFinishLaunching(bool welcomeAsked) {
  const std::int64_t tourSeen = platform::Defaults::standard().integer("tourSeen").value_or(0);
  switch (launchHook(store && updater && bridge, Snapshot::folder.has_value(), tourSeen, welcomeAsked)) {
    case LaunchHook::snapshot: return Snapshot::run(*store, *updater);
    case LaunchHook::tour: return openWelcome(*bridge);
    case LaunchHook::nothing: return;
  }
}
