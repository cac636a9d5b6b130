// Which tray takes the item, on a private bus: a StatusNotifierItem host whenever the bus names
// one, also where an XEmbed tray is there too; asked without waiting, without starting a watcher
// that is not running, and heard of when it comes up later.
#include "gui/tray_host.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QThread>
#include <atomic>
#include <fstream>

#include "gui_wait.h"
#include "support/gui/gui_app.h"
#include "private_bus.h"

namespace {

using namespace std::chrono_literals;

// What waybar, xfce4-panel or lxqt-panel runs for the tray.
class FakeWatcher : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
  Q_PROPERTY(bool IsStatusNotifierHostRegistered READ hostRegistered)

 public:
  bool hostRegistered() const { return host; }
  std::atomic<bool> host = false;
};

class TrayHostTest : public testing::Test {
 protected:
  void SetUp() override {
    ensureGuiApp();
    if (const std::optional<std::string> failed = bus.start()) GTEST_SKIP() << *failed;
    tray = bus.connect("tray");
  }
  void TearDown() override {
    host.reset();
    QDBusConnection::disconnectFromBus("client");
    QDBusConnection::disconnectFromBus("tray");
    if (watcherThread.isRunning()) {
      watcherThread.quit();
      watcherThread.wait();
    }
  }

  TrayHost& makeHost(bool xembed) {
    host = std::make_unique<TrayHost>(bus.connect("client"), [xembed] { return xembed; }, [this] { ++news; });
    return *host;
  }
  void startWatcher(bool withHost) {
    watcher.host = withHost;
    ASSERT_TRUE(tray.registerObject("/StatusNotifierWatcher", &watcher, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(tray.registerService("org.kde.StatusNotifierWatcher"));
  }
  void announceHost() {
    tray.send(QDBusMessage::createSignal("/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                         "StatusNotifierHostRegistered"));
  }

  PrivateBus bus;
  QDBusConnection tray{QString()};
  FakeWatcher watcher;
  QThread watcherThread;
  std::unique_ptr<TrayHost> host;
  int news = 0;
};

TEST_F(TrayHostTest, AHostThatComesUpLaterIsSeenAndNoWatcherIsStarted) {
  // Were the watcher started on demand, it would leave this mark.
  const std::string started = bus.services() + "/started";
  std::ofstream(bus.services() + "/org.kde.StatusNotifierWatcher.service")
      << "[D-BUS Service]\nName=org.kde.StatusNotifierWatcher\nExec=/usr/bin/touch " << started << "\n";
  TrayHost& found = makeHost(false);
  EXPECT_EQ(found.tray(), std::nullopt);
  EXPECT_TRUE(waitUntil([&] { return found.answered(); }));
  EXPECT_FALSE(found.hostUp());
  EXPECT_EQ(found.tray(), std::nullopt);

  startWatcher(false);
  pump(300ms);
  EXPECT_FALSE(found.hostUp()) << "a watcher without a host";
  // The host registers: the watcher says so, and nobody has to ask.
  watcher.host = true;
  announceHost();
  EXPECT_TRUE(waitUntil([&] { return found.hostUp(); }));
  EXPECT_EQ(found.tray(), TrayKind::statusNotifier);
  EXPECT_FALSE(std::filesystem::exists(started));
}

// A panel that offers both (xfce4-panel, lxqt-panel): the host's answer is waited for, and wins.
TEST_F(TrayHostTest, WithAnXEmbedTrayTooTheHostIsPreferred) {
  startWatcher(true);
  TrayHost& both = makeHost(true);
  EXPECT_EQ(both.tray(), std::nullopt) << "taken before the bus could name a host";
  EXPECT_TRUE(waitUntil([&] { return both.answered(); }));
  EXPECT_EQ(both.tray(), TrayKind::statusNotifier);
}

TEST_F(TrayHostTest, WithoutAHostTheXEmbedTrayIsTakenOnceTheBusHasSaid) {
  TrayHost& xembed = makeHost(true);
  EXPECT_EQ(xembed.tray(), std::nullopt);
  EXPECT_TRUE(waitUntil([&] { return xembed.answered(); }));
  EXPECT_EQ(news, 1);
  EXPECT_EQ(xembed.tray(), TrayKind::xembed);
}

// The panel's host ends, or only unregisters, while an XEmbed tray stays: that is news, and the
// XEmbed tray is the one to take.
TEST_F(TrayHostTest, AHostThatGoesIsNewsAndLeavesTheXEmbedTray) {
  startWatcher(true);
  TrayHost& both = makeHost(true);
  ASSERT_TRUE(waitUntil([&] { return both.tray() == TrayKind::statusNotifier; }));
  const int heard = news;
  watcher.host = false;
  tray.send(QDBusMessage::createSignal("/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                                       "StatusNotifierHostUnregistered"));
  EXPECT_TRUE(waitUntil([&] { return !both.hostUp(); }));
  EXPECT_EQ(news, heard + 1);
  EXPECT_EQ(both.tray(), TrayKind::xembed);

  watcher.host = true;
  announceHost();
  ASSERT_TRUE(waitUntil([&] { return both.hostUp(); }));
  ASSERT_TRUE(tray.unregisterService("org.kde.StatusNotifierWatcher"));
  EXPECT_TRUE(waitUntil([&] { return !both.hostUp(); }));
  EXPECT_EQ(both.tray(), TrayKind::xembed);
}

// A bus slow to answer holds nothing up for long: the XEmbed tray is taken after a moment, and
// the host's answer, when it comes, is news.
TEST_F(TrayHostTest, ASlowAnswerLeavesTheXEmbedTrayFirstThenNamesTheHost) {
  watcher.moveToThread(&watcherThread);
  watcherThread.start();
  startWatcher(true);
  // The watcher's thread is busy for a second: the answer waits.
  QMetaObject::invokeMethod(&watcher, [] { QThread::sleep(1); });
  TrayHost& slow = makeHost(true);
  QElapsedTimer clock;
  clock.start();
  EXPECT_EQ(slow.tray(), std::nullopt);
  ASSERT_TRUE(waitUntil([&] { return news == 1; }));
  EXPECT_LT(clock.elapsed(), 900);
  EXPECT_FALSE(slow.answered());
  EXPECT_EQ(slow.tray(), TrayKind::xembed);
  EXPECT_TRUE(waitUntil([&] { return slow.hostUp(); }));
  EXPECT_EQ(news, 2);
  EXPECT_EQ(slow.tray(), TrayKind::statusNotifier);
  QMetaObject::invokeMethod(
      &watcher, [this] { watcher.moveToThread(QCoreApplication::instance()->thread()); }, Qt::BlockingQueuedConnection);
}

}  // namespace

#include "tray_host_test.moc"
