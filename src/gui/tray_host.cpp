#include "gui/tray_host.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QTimer>
#include <chrono>
#include <utility>

#include "controls/qt_text.h"

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kWatcherPath = "/StatusNotifierWatcher";
constexpr int kAnswerMs = 2000;
// How long an XEmbed tray waits for the bus to say whether a host is there too: short enough not
// to be noticed at start, long enough for a bus that is not busy.
constexpr std::chrono::milliseconds kPatience{300};

}  // namespace

TrayHost::TrayHost(const QDBusConnection& bus, std::function<bool()> xembedPresent, std::function<void()> news,
                   QObject* parent)
    : QObject(parent), m_bus(bus), m_xembedPresent(std::move(xembedPresent)), m_news(std::move(news)) {
  // Without a bus there is nothing to wait for.
  m_answered = !m_bus.isConnected();
  if (m_answered) return;
  const QString watcher = toQString(kWatcher);
  auto* owner = new QDBusServiceWatcher(watcher, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
  connect(owner, &QDBusServiceWatcher::serviceOwnerChanged, this, &TrayHost::ask);
  for (const char* signal : {"StatusNotifierHostRegistered", "StatusNotifierHostUnregistered"})
    m_bus.connect(watcher, toQString(kWatcherPath), watcher, toQString(signal), this, SLOT(ask()));
}

std::optional<TrayKind> TrayHost::tray() {
  ask();
  if (m_hostUp) return TrayKind::statusNotifier;
  const bool waited = m_answered || m_since.hasExpired(kPatience.count());
  if (waited && m_xembedPresent && m_xembedPresent()) return TrayKind::xembed;
  return std::nullopt;
}

void TrayHost::ask() {
  if (!m_bus.isConnected()) return;
  // The answer under way may have been given before what made this ask.
  if (m_asking) {
    m_askAgain = true;
    return;
  }
  if (!m_since.isValid()) {
    m_since.start();
    QTimer::singleShot(kPatience, this, [this] {
      if (!m_answered && m_news) m_news();
    });
  }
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
    answer(!reply.isError() && reply.value().variant().toBool());
    if (std::exchange(m_askAgain, false)) ask();
  });
}

void TrayHost::answer(bool hostUp) {
  const bool news = !m_answered || hostUp != m_hostUp;
  m_answered = true;
  m_hostUp = hostUp;
  if (news && m_news) m_news();
}
