/*
 * Posts notifications through org.freedesktop.Notifications and maps its numeric ids back to the
 * caller's string identifiers. post() hops to the object's thread, and postHere() sends Notify
 * asynchronously and records the identifier in m_shown with id 0. posted() fills in the service's
 * id once the reply arrives. withdraw() closes at once when the id is known, or marks the entry so
 * that posted() closes it on arrival. ActionInvoked and NotificationClosed are matched against
 * m_shown by id, and a change of daemon owner clears the known ids and asks for capabilities
 * again.
 */
#include "gui/dbus_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include "controls/qt_text.h"

namespace {

// Listed first in every post's actions, so a click on the notification itself reaches
// actionInvoked.
constexpr const char* kDefaultKey = "default";  // the service's key for a click on the notification
constexpr const char* kOpenTitle = "Open";
// Caps each blocking query to the bus daemon; on timeout the reply is an error, which the callers
// read as false.
constexpr int kOwnerQueryMs = 1000;

// The bus daemon answers for itself; the notification daemon, which might hang, is never asked
// anything synchronously.
QDBusMessage askTheBus(const QDBusConnection& connection, const char* method, const QVariantList& arguments) {
  const QString bus = QStringLiteral("org.freedesktop.DBus");
  QDBusMessage query =
      QDBusMessage::createMethodCall(bus, QStringLiteral("/org/freedesktop/DBus"), bus, toQString(method));
  query.setArguments(arguments);
  return connection.call(query, QDBus::Block, kOwnerQueryMs);
}

bool nameHasOwner(const QDBusConnection& connection) {
  // Without a connection nothing is asked, and the name counts as unowned.
  if (!connection.isConnected()) return false;
  const QDBusMessage reply = askTheBus(connection, "NameHasOwner", {toQString(NotificationService::kName)});
  // A reply that is an error, has no arguments, or is not true counts as no owner.
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().toBool();
}

// Lighter desktops start their notification daemon only when the first notification is sent to
// its name.
bool nameIsActivatable(const QDBusConnection& connection) {
  if (!connection.isConnected()) return false;
  const QDBusMessage reply = askTheBus(connection, "ListActivatableNames", {});
  // Looks the name up in the list of names the bus can start; any failure counts as not
  // activatable.
  return reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty() &&
         reply.arguments().first().toStringList().contains(toQString(NotificationService::kName));
}

QDBusMessage serviceCall(const char* method) {
  // Service name and interface are the same string; only the object path differs.
  const QString service = toQString(NotificationService::kName);
  return QDBusMessage::createMethodCall(service, toQString(NotificationService::kPath), service, toQString(method));
}

}  // namespace

NotificationService::NotificationService(const QDBusConnection& connection, QObject* parent)
    : QDBusAbstractInterface(toQString(kName), toQString(kPath), kName, connection, parent) {}

// Both bus queries run here, synchronously, before the watcher exists; ownership changes after
// that reach the watcher's lambda.
DBusNotificationPort::DBusNotificationPort(const QDBusConnection& connection, const QString& appId,
                                           NotificationIcons icons, QObject* parent)
    : QObject(parent),
      m_connection(connection),
      m_appId(appId),
      m_icons(std::move(icons)),
      m_owned(nameHasOwner(connection)),
      m_activatable(nameIsActivatable(connection)),
      m_service(new NotificationService(connection, this)),
      m_watcher(new QDBusServiceWatcher(toQString(NotificationService::kName), connection,
                                        QDBusServiceWatcher::WatchForOwnerChange, this)) {
  connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
          [this](const QString&, const QString&, const QString& newOwner) {
            // An empty new owner means the daemon left; available() then depends on m_activatable.
            m_owned = !newOwner.isEmpty();
            // A new daemon knows none of the numbers the old one gave; a post still under way
            // (the one that started the daemon) gets its number from the new one.
            std::erase_if(m_shown, [](const auto& entry) { return entry.second.id != 0; });
            // The new daemon may treat markup differently, so its capabilities are read afresh.
            if (m_owned) askCapabilities();
          });
  connect(m_service, &NotificationService::ActionInvoked, this, &DBusNotificationPort::actionInvoked);
  connect(m_service, &NotificationService::NotificationClosed, this, &DBusNotificationPort::closed);
  // Without an owner, capabilities wait for serviceOwnerChanged; until then m_bodyMarkup stays
  // true.
  if (m_owned) askCapabilities();
}

// A body is text: where the daemon reads markup in bodies (most do), it gets the text escaped.
// Until the daemon has said, it is taken to read markup.
void DBusNotificationPort::askCapabilities() {
  // The watcher is parented to this object and deletes itself once the reply is in.
  auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(serviceCall("GetCapabilities")), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher] {
    watcher->deleteLater();
    const QDBusPendingReply<QStringList> reply = *watcher;
    // On error m_bodyMarkup keeps its last value, and so does any post sent before this answer.
    if (!reply.isError()) m_bodyMarkup = reply.value().contains(QStringLiteral("body-markup"));
  });
}

bool DBusNotificationPort::available() const {
  // An activatable name counts even with no daemon running, since the first Notify starts one.
  return !m_appId.isEmpty() && m_connection.isConnected() && (m_owned || m_activatable);
}

void DBusNotificationPort::registerCategory(const std::string& category, const std::string& action,
                                            const std::string& actionTitle,
                                            std::function<void(const std::string& action)> responded) {
  // Registering a category again replaces its action and callback.
  m_categories[category] = {action, actionTitle, std::move(responded)};
}

void DBusNotificationPort::requestAuthorization(std::function<void(bool granted)> answered) {
  // The freedesktop service asks for no leave: every application may post.
  answered(true);
}

void DBusNotificationPort::post(const std::string& identifier, const std::string& category, const std::string& title,
                                const std::string& body) {
  // The strings are captured by value, so the queued call does not depend on the caller's
  // arguments.
  const QString qtTitle = toQString(title), qtBody = toQString(body);
  // postHere touches m_shown and m_categories, so it runs only on this object's thread; other
  // threads queue it.
  if (QThread::currentThread() == thread())
    return postHere(identifier, category, qtTitle, qtBody);
  QMetaObject::invokeMethod(
      this, [this, identifier, category, qtTitle, qtBody] { postHere(identifier, category, qtTitle, qtBody); },
      Qt::QueuedConnection);
}

void DBusNotificationPort::postHere(const std::string& identifier, const std::string& category, const QString& title,
                                    const QString& body) {
  // Actions are key and title pairs: the default pair, then the category's own pair when
  // registered, e.g. {default, Open, reply, Reply}.
  QStringList actions{toQString(kDefaultKey), toQString(kOpenTitle)};
  if (const auto found = m_categories.find(category); found != m_categories.end())
    actions << toQString(found->second.action) << toQString(found->second.title);
  // Urgency 1 is the spec's normal level, sent as a byte.
  QVariantMap hints{{QStringLiteral("desktop-entry"), m_appId},
                    {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)}};
  if (!m_icons.image.isEmpty()) hints.insert(QStringLiteral("image-path"), m_icons.image);
  // operator[] creates a new identifier's entry with id 0, so replaces is 0 and the service makes
  // a new notification. A repost of a shown identifier passes its old id, and the daemon replaces
  // that one.
  Shown& shown = m_shown[identifier];
  const uint replaces = shown.id;
  // withdrawn is cleared and the category updated; id keeps the old value until posted()
  // overwrites it.
  shown = {replaces, category, false};

  QDBusMessage notify = serviceCall("Notify");
  // Notify's order: app name, replaces_id, icon, summary, body, actions, hints, and an expire
  // timeout of -1, which leaves the timeout to the daemon.
  notify << QStringLiteral("tavlin") << replaces << m_icons.appIcon << title << (m_bodyMarkup ? body.toHtmlEscaped() : body)
         << actions << hints << -1;
  auto* watcher = new QDBusPendingCallWatcher(m_connection.asyncCall(notify), this);
  // The lambda captures the identifier, not the Shown, and finds the entry again by name when the
  // reply comes.
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, identifier] {
    watcher->deleteLater();
    const QDBusPendingReply<uint> reply = *watcher;
    // A failed Notify leaves the entry at id 0 and is not retried.
    if (!reply.isError()) posted(identifier, reply.value());
  });
}

void DBusNotificationPort::posted(const std::string& identifier, uint id) {
  const auto found = m_shown.find(identifier);
  // An identifier no longer tracked ignores the reply.
  if (found == m_shown.end()) return;
  // Withdrawn while Notify was under way: the notification is already on screen, so it is closed
  // as soon as its id is known.
  if (found->second.withdrawn) {
    m_shown.erase(found);
    return close(id);
  }
  found->second.id = id;
}

void DBusNotificationPort::withdraw(const std::string& identifier) {
  const auto found = m_shown.find(identifier);
  if (found == m_shown.end()) return;
  // id 0 means Notify has not answered yet; there is nothing to close, so posted() closes it
  // later.
  if (found->second.id == 0) {
    found->second.withdrawn = true;
    return;
  }
  close(found->second.id);
  m_shown.erase(found);
}

void DBusNotificationPort::close(uint id) {
  QDBusMessage message = serviceCall("CloseNotification");
  message << id;
  // The reply is not watched, so a failure to close goes unnoticed.
  m_connection.asyncCall(message);
}

void DBusNotificationPort::actionInvoked(uint id, const QString& action) {
  for (const auto& [identifier, shown] : m_shown) {
    // id 0 never matches, since every pending post shares it.
    if (shown.id != id || id == 0) continue;
    const auto category = m_categories.find(shown.category);
    // A notification of an unregistered category, or of one with no callback, ignores the action.
    if (category == m_categories.end() || !category->second.responded) return;
    // Copies: the response may post or withdraw, which changes both maps.
    const auto responded = category->second.responded;
    const std::string key = action.toStdString();
    // The service's default key becomes the port's kDefaultAction; a key that is neither default
    // nor the category's action is ignored.
    if (key == kDefaultKey)
      responded(NotificationPort::kDefaultAction);
    else if (key == category->second.action)
      responded(key);
    // Stops at the first match, because the loop's iterators may no longer be valid once responded
    // has changed m_shown.
    return;
  }
}

void DBusNotificationPort::closed(uint id) {
  // Once the notification is closed, the entry goes, so a later post of the identifier starts a
  // new notification; pending entries at id 0 stay.
  std::erase_if(m_shown, [id](const auto& entry) { return entry.second.id == id && id != 0; });
}
