// The notification port against a stand-in notification service on a private session bus: what
// it posts, how a later post replaces the earlier one, withdrawing, the actions coming back, and
// a bus without the service.
#include "gui/dbus_notifications.h"

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <filesystem>

#include "gui_wait.h"
#include "private_bus.h"
#include "support/gui/gui_app.h"

namespace {

// What a desktop's notification daemon answers, recorded.
class FakeNotificationService : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

 public:
  struct Notified {
    QString app;
    uint replaces = 0;
    QString icon;
    QString summary, body;
    QStringList actions;
    QVariantMap hints;
  };

  explicit FakeNotificationService(QDBusConnection connection) : m_connection(std::move(connection)) {}

  std::vector<Notified> notified;
  std::vector<uint> closed;
  QStringList capabilities{"actions", "body", "body-markup"};

  void emitSignal(const char* name, const QVariantList& arguments) {
    QDBusMessage message = QDBusMessage::createSignal(NotificationService::kPath, NotificationService::kName, name);
    message.setArguments(arguments);
    m_connection.send(message);
  }

 public slots:
  uint Notify(const QString& app, uint replaces, const QString& icon, const QString& summary, const QString& body,
              const QStringList& actions, const QVariantMap& hints, int) {
    notified.push_back({app, replaces, icon, summary, body, actions, hints});
    return replaces != 0 ? replaces : m_next++;
  }
  void CloseNotification(uint id) { closed.push_back(id); }
  QStringList GetCapabilities() { return capabilities; }

 private:
  QDBusConnection m_connection;
  uint m_next = 7;
};

class DBusNotifications : public testing::Test {
 protected:
  void SetUp() override {
    ensureGuiApp();
    if (const std::optional<std::string> failed = bus.start()) GTEST_SKIP() << *failed;
    client = std::make_unique<QDBusConnection>(bus.connect("client"));
    ASSERT_TRUE(client->isConnected());
  }
  void TearDown() override {
    port.reset();
    service.reset();
    client.reset();
    QDBusConnection::disconnectFromBus("client");
    QDBusConnection::disconnectFromBus("server");
  }

  // The daemon comes up on the bus.
  void startService() {
    server = bus.connect("server");
    service = std::make_unique<FakeNotificationService>(server);
    ASSERT_TRUE(server.registerObject(NotificationService::kPath, service.get(), QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(server.registerService(NotificationService::kName));
  }

  PrivateBus bus;
  std::unique_ptr<QDBusConnection> client;
  QDBusConnection server{QString()};
  std::unique_ptr<FakeNotificationService> service;
  std::unique_ptr<DBusNotificationPort> port;
  std::vector<std::string> responses;
};

TEST_F(DBusNotifications, AvailableOnlyWithAnAppIdAndAServiceThatOwnsTheName) {
  port = std::make_unique<DBusNotificationPort>(*client, "tavlin");
  EXPECT_FALSE(port->available());
  port->post("update", "update", "nobody listens", "");  // asynchronous: returns at once
  startService();
  EXPECT_TRUE(waitUntil([&] { return port->available(); }));
  EXPECT_FALSE(DBusNotificationPort(*client, "").available());
  EXPECT_TRUE(DBusNotificationPort(*client, "tavlin").available());
  server.unregisterService(NotificationService::kName);
  EXPECT_TRUE(waitUntil([&] { return !port->available(); }));
}

TEST_F(DBusNotifications, ADaemonStartedOnDemandIsAvailableAndTheFirstPostReachesIt) {
  // The bus would start this daemon for the name; it never claims it (the test does, as the
  // daemon would), and it ends by itself.
  writeFile(bus.services() + "/org.freedesktop.Notifications.service",
            "[D-BUS Service]\nName=org.freedesktop.Notifications\nExec=/bin/sleep 3\n");
  ASSERT_TRUE(waitUntil([&] {  // the bus reads its service folder anew
    return client->interface()->activatableServiceNames().value().contains(NotificationService::kName);
  }));
  port = std::make_unique<DBusNotificationPort>(*client, "tavlin");
  EXPECT_TRUE(port->available());
  port->registerCategory("update", "restart", "Restart now", [this](const std::string& a) { responses.push_back(a); });
  port->post("update", "update", "tavlin 2.0 is ready", "");  // held by the bus while the daemon starts
  pump(std::chrono::milliseconds(100));
  startService();
  ASSERT_TRUE(waitUntil([&] { return service->notified.size() == 1; }));
  EXPECT_EQ(service->notified[0].actions, (QStringList{"default", "Open", "restart", "Restart now"}));
  pump(std::chrono::milliseconds(200));  // the reply with its number

  service->emitSignal("ActionInvoked", {7u, QString("restart")});
  EXPECT_TRUE(waitUntil([&] { return responses == std::vector<std::string>{"restart"}; }));
}

TEST_F(DBusNotifications, PostsReplacesAndWithdraws) {
  startService();
  port = std::make_unique<DBusNotificationPort>(
      *client, "tavlin", NotificationIcons{"tavlin", "file:///usr/share/icons/hicolor/256x256/apps/tavlin.png"});
  ASSERT_TRUE(port->available());
  port->registerCategory("update", "restart", "Restart now", [this](const std::string& a) { responses.push_back(a); });
  bool granted = false;
  port->requestAuthorization([&granted](bool answer) { granted = answer; });
  EXPECT_TRUE(granted);

  port->post("update", "update", "tavlin 2.0 is ready", "Restart tavlin to start using it.");
  ASSERT_TRUE(waitUntil([&] { return service->notified.size() == 1; }));
  const auto& first = service->notified[0];
  EXPECT_EQ(first.app, "tavlin");
  EXPECT_EQ(first.icon, "tavlin");
  // Also as a picture, for daemons that do not look in the theme the icon is in.
  EXPECT_EQ(first.hints.value("image-path").toString(), "file:///usr/share/icons/hicolor/256x256/apps/tavlin.png");
  EXPECT_EQ(first.replaces, 0u);
  EXPECT_EQ(first.summary, "tavlin 2.0 is ready");
  EXPECT_EQ(first.body, "Restart tavlin to start using it.");
  EXPECT_EQ(first.actions, (QStringList{"default", "Open", "restart", "Restart now"}));
  EXPECT_EQ(first.hints.value("desktop-entry").toString(), "tavlin");

  pump(std::chrono::milliseconds(200));  // the reply with the service's number for it
  port->post("update", "update", "tavlin 2.1 is ready", "Restart tavlin to start using it.");
  ASSERT_TRUE(waitUntil([&] { return service->notified.size() == 2; }));
  EXPECT_EQ(service->notified[1].replaces, 7u);

  pump(std::chrono::milliseconds(200));
  port->withdraw("update");
  ASSERT_TRUE(waitUntil([&] { return service->closed.size() == 1; }));
  EXPECT_EQ(service->closed[0], 7u);

  // Withdrawn while the post is still under way: closed as soon as its number is known.
  port->post("update", "update", "tavlin 3.0 is ready", "");
  port->withdraw("update");
  ASSERT_TRUE(waitUntil([&] { return service->closed.size() == 2; }));
  EXPECT_EQ(service->closed[1], 8u);
}

TEST_F(DBusNotifications, TheRestartButtonAndAClickComeBackADismissalDoesNot) {
  startService();
  port = std::make_unique<DBusNotificationPort>(*client, "tavlin");
  port->registerCategory("update", "restart", "Restart now", [this](const std::string& a) { responses.push_back(a); });
  port->post("update", "update", "tavlin 2.0 is ready", "");
  ASSERT_TRUE(waitUntil([&] { return service->notified.size() == 1; }));
  pump(std::chrono::milliseconds(200));  // the reply with its number

  service->emitSignal("ActionInvoked", {7u, QString("restart")});
  service->emitSignal("ActionInvoked", {99u, QString("restart")});  // another program's
  service->emitSignal("ActionInvoked", {7u, QString("default")});
  service->emitSignal("NotificationClosed", {7u, 2u});  // dismissed
  service->emitSignal("ActionInvoked", {7u, QString("default")});  // gone: no longer ours
  pump(std::chrono::milliseconds(200));
  EXPECT_EQ(responses, (std::vector<std::string>{"restart", NotificationPort::kDefaultAction}));

  port->post("update", "update", "tavlin 2.0 is ready", "");
  ASSERT_TRUE(waitUntil([&] { return service->notified.size() == 2; }));
  EXPECT_EQ(service->notified[1].replaces, 0u);  // the closed one is not replaced
}

TEST_F(DBusNotifications, ABodyIsTextWhereTheDaemonReadsMarkup) {
  startService();
  const std::string body = "Restart <b>tavlin</b> & see ~/r<font size=7>BIG";
  for (const bool markup : {true, false}) {
    if (!markup) service->capabilities = {"actions", "body"};
    port = std::make_unique<DBusNotificationPort>(*client, "tavlin");
    pump(std::chrono::milliseconds(200));  // the daemon's answer about what it reads
    port->post("update", "update", "tavlin 2.0 is ready", body);
    ASSERT_TRUE(waitUntil([&] { return service->notified.size() == (markup ? 1u : 2u); }));
    EXPECT_EQ(service->notified.back().body.toStdString(),
              markup ? "Restart &lt;b&gt;tavlin&lt;/b&gt; &amp; see ~/r&lt;font size=7&gt;BIG" : body);
  }
}

}  // namespace

#include "dbus_notifications_test.moc"
