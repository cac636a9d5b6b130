#include "gui/tray_host.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QSystemTrayIcon>

#include "controls/qt_text.h"

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr int kAnswerMs = 2000;

}  // namespace

TrayHost::TrayHost(const QDBusConnection& bus, std::function<void()> hostCameUp, QObject* parent)
    : QObject(parent), m_bus(bus), m_hostCameUp(std::move(hostCameUp)) {}

bool TrayHost::available() {
  // On X11 Qt looks for an XEmbed tray anew at every call (after the host it keeps).
  if (QGuiApplication::platformName() == QLatin1String("xcb")) return QSystemTrayIcon::isSystemTrayAvailable();
  ask();
  return m_hostUp && QSystemTrayIcon::isSystemTrayAvailable();
}

void TrayHost::ask() {
  if (m_asking || !m_bus.isConnected()) return;
  const QString watcherName = toQString(kWatcher);
  QDBusMessage get = QDBusMessage::createMethodCall(
      watcherName, toQString(kWatcherPath), QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
  get << watcherName << QStringLiteral("IsStatusNotifierHostRegistered");
  // Asking starts no watcher: one that is not running has no host either.
  get.setAutoStartService(false);
  m_asking = true;
  auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(get, kAnswerMs), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    m_asking = false;
    const QDBusPendingReply<QDBusVariant> reply = *watcher;
    const bool wasUp = m_hostUp;
    m_hostUp = !reply.isError() && reply.value().variant().toBool();
    if (m_hostUp && !wasUp && m_hostCameUp) m_hostCameUp();
  });
}
