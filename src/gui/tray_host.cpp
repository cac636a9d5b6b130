#include "gui/tray_host.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QGuiApplication>

#include "controls/qt_text.h"
#include "gui/xembed_tray.h"

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr int kAnswerMs = 2000;

}  // namespace

TrayHost::TrayHost(const QDBusConnection& bus, std::function<void()> hostCameUp, QObject* parent)
    : QObject(parent), m_bus(bus), m_hostCameUp(std::move(hostCameUp)) {}

bool TrayHost::available() {
  ask();
  // A host takes our own item; Qt is never asked, on X11 too: an XEmbed tray is looked for directly.
  if (m_hostUp) return true;
  return QGuiApplication::platformName() == QLatin1String("xcb") && xembedTrayPresent();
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
