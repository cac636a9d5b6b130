#pragma once
// Which desktop tray takes the item: a StatusNotifierItem host on the session bus (waybar,
// plasmashell, xfce4-panel and lxqt-panel, GNOME's AppIndicator extension), which gets our own
// item, or else an XEmbed tray on X11, which gets Qt's icon. Panels that offer both take our own
// item, whose pictures and tooltip are the ones we drew: Qt's icon there would become Qt's item.
//
// Qt asks the bus for a host once and keeps the answer for the life of the process, so a host that
// starts after the program would never be used: this asks the bus itself, without waiting on the
// host's process, again whenever the watcher comes, goes or hears of a host, and never asks Qt.
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QObject>
#include <functional>
#include <optional>

enum class TrayKind { statusNotifier, xembed };

class TrayHost : public QObject {
  Q_OBJECT

 public:
  // news runs after each answer that says something new (the first one included), and once the
  // wait for a first answer has run out without one. xembedPresent says whether an XEmbed tray
  // holds its selection now.
  TrayHost(const QDBusConnection& bus, std::function<bool()> xembedPresent, std::function<void()> news = {},
           QObject* parent = nullptr);

  // The tray to take now, absent while there is none. An XEmbed tray waits a moment for the bus's
  // first answer, which may name a host. Asks the bus again for the next call.
  std::optional<TrayKind> tray();
  // The last answer of the bus: a host registered with the StatusNotifierWatcher.
  bool hostUp() const { return m_hostUp; }
  // The bus has answered, or cannot be asked.
  bool answered() const { return m_answered; }

 private slots:
  void ask();

 private:
  void answer(bool hostUp);

  QDBusConnection m_bus;
  std::function<bool()> m_xembedPresent;
  std::function<void()> m_news;
  QElapsedTimer m_since;  // the first question
  bool m_hostUp = false;
  bool m_answered = false;
  bool m_asking = false;
  bool m_askAgain = false;
};
