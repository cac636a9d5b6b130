#pragma once
// The tray application: the look at the machine, the one store and the one updater with their Qt
// adapters, the bridge the widgets listen to, the tour, the scene (the tray with its popup, or a
// window where there is no tray) and the launch hook. It owns them all and hands each part what it
// needs of the others. Everything lives on the main thread.
#include <memory>

#include "app/launch.h"
#include "gui/qt_executor.h"
#include "gui/qt_scheduler.h"
#include "gui/single_copy.h"
#include "tour/tray_item.h"

class AppDelegate;
class DBusNotificationPort;
class Scene;
class Store;
class StoreBridge;
class SystemCore;
class Updater;
class Welcome;

// The module's application mode: decides the arguments before Qt strips its own, runs the event
// loop, returns the exit status.
int runApplication(int argc, char** argv);

class TavlinApp {
 public:
  // After the application object exists.
  explicit TavlinApp(const Launch& launch);
  ~TavlinApp();
  TavlinApp(const TavlinApp&) = delete;
  TavlinApp& operator=(const TavlinApp&) = delete;

  Store& store() const { return *m_store; }
  Updater& updater() const { return *m_updater; }
  StoreBridge& bridge() const { return *m_bridge; }
  Scene& scene() const { return *m_scene; }

  // The event loop runs: the launch hook starts the snapshot mode or the tour.
  void launched(bool welcomeAsked);
  // What a later start of the program asked for: the panel, or the tour.
  void answer(CopyRequest request);

  // Closes the scene and stops the store; true once the detached work has finished within
  // `limit` (a scan or a kill under way), false when some still runs.
  bool stop(std::chrono::milliseconds limit);

 private:
  // The tray's item while the scene has a tray.
  std::optional<TrayItem> trayItem() const;
  // The notification's click, once the event loop comes round.
  void openPanelSoon();

  // The look at the machine that the store's work uses: made first, so that it outlives the
  // executor, which waits for that work when it goes.
  std::unique_ptr<SystemCore> m_core;
  QtExecutor m_executor;
  QtScheduler m_scheduler;
  std::unique_ptr<DBusNotificationPort> m_notifications;
  std::unique_ptr<Store> m_store;
  std::unique_ptr<Updater> m_updater;
  std::unique_ptr<StoreBridge> m_bridge;
  std::unique_ptr<Welcome> m_welcome;
  std::unique_ptr<Scene> m_scene;
  std::unique_ptr<AppDelegate> m_delegate;
};
