// Finding a StatusNotifierItem host that starts after tavlin, on a private bus: asked without
// waiting, and without starting a watcher that is not running.
#include "gui/tray_host.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <fstream>

#include "gui_wait.h"
#include "support/gui/gui_app.h"
#include "private_bus.h"

namespace {

// What waybar or plasmashell runs for the tray.
class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

 public:
  bool hostRegistered() const { return host; }
  bool host = false;
};

TEST(TrayHost, AHostThatComesUpLaterIsSeenAndNoWatcherIsStarted) {
  ensureGuiApp();
  PrivateBus bus;
  if (const std::optional<std::string> failed = bus.start()) GTEST_SKIP() << *failed;
  // Were the watcher started on demand, it would leave this mark.
  const std::string started = bus.services() + "/started";
  std::ofstream(bus.services() + "/org.kde.StatusNotifierWatcher.service")
      << "[D-BUS Service]\nName=org.kde.StatusNotifierWatcher\nExec=/usr/bin/touch " << started << "\n";
  {
    TrayHost host(bus.connect("client"));
    pump(std::chrono::milliseconds(300));
    host.available();
    pump(std::chrono::milliseconds(300));
    EXPECT_FALSE(host.hostUp());

    QDBusConnection tray = bus.connect("tray");
    FakeWatcher watcher;
    ASSERT_TRUE(tray.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(tray.registerService("org.kde.StatusNotifierWatcher"));
    host.available();
    pump(std::chrono::milliseconds(300));
    EXPECT_FALSE(host.hostUp()) << "a watcher without a host";
    watcher.host = true;
    EXPECT_TRUE(waitUntil([&] {
      host.available();
      return host.hostUp();
    }));
  }
  QDBusConnection::disconnectFromBus("client");
  QDBusConnection::disconnectFromBus("tray");
  EXPECT_FALSE(std::filesystem::exists(started));
}

}  // namespace

#include "tray_host_test.moc"
