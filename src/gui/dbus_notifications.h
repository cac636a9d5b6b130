#pragma once
// The notification centre on a Linux desktop: org.freedesktop.Notifications on the session bus.
// Every call to the service is asynchronous, so a stuck notification daemon never holds up the
// panel. The request identifier maps to the service's replaces_id, so a later post replaces the
// earlier one; the category's action becomes a button, and a click on the notification itself is
// the service's "default" action.
#include <QDBusAbstractInterface>
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <map>
#include <string>

#include "app/notification_port.h"
#include "gui/notification_icon.h"

class QDBusServiceWatcher;

// The service's signals, so that they connect like any other.
class NotificationService : public QDBusAbstractInterface {
  Q_OBJECT

 public:
  static constexpr const char* kName = "org.freedesktop.Notifications";
  static constexpr const char* kPath = "/org/freedesktop/Notifications";

  NotificationService(const QDBusConnection& connection, QObject* parent);

 signals:
  void ActionInvoked(uint id, const QString& action);
  void NotificationClosed(uint id, uint reason);
};

class DBusNotificationPort : public QObject, public NotificationPort {
 public:
  // appId names the application to the service (its desktop entry); empty turns notifications
  // off, as does a bus on which no service owns the name or can be started for it. icons are the
  // icon's name in the desktop's theme or a file:// address, and the picture that goes as the
  // notification's image (notification_icon.h).
  DBusNotificationPort(const QDBusConnection& connection, const QString& appId, NotificationIcons icons = {},
                       QObject* parent = nullptr);

  bool available() const override;
  void registerCategory(const std::string& category, const std::string& action, const std::string& actionTitle,
                        std::function<void(const std::string& action)> responded) override;
  void requestAuthorization(std::function<void(bool granted)> answered) override;
  void post(const std::string& identifier, const std::string& category, const std::string& title,
            const std::string& body) override;
  void withdraw(const std::string& identifier) override;

 private:
  struct Category {
    std::string action, title;
    std::function<void(const std::string&)> responded;
  };
  struct Shown {
    uint id = 0;  // the service's; 0 while the post is under way
    std::string category;
    bool withdrawn = false;  // withdrawn while the post was under way
  };

  void askCapabilities();
  void postHere(const std::string& identifier, const std::string& category, const QString& title,
                const QString& body);
  void posted(const std::string& identifier, uint id);
  void close(uint id);
  void actionInvoked(uint id, const QString& action);
  void closed(uint id);

  QDBusConnection m_connection;
  QString m_appId;
  NotificationIcons m_icons;
  bool m_owned = false;
  bool m_bodyMarkup = true;    // the daemon reads markup in a body
  bool m_activatable = false;  // the bus starts a daemon for the name on demand
  NotificationService* m_service;
  QDBusServiceWatcher* m_watcher;
  std::map<std::string, Category> m_categories;
  std::map<std::string, Shown> m_shown;  // by request identifier
};
