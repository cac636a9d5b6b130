#pragma once
// Whether a desktop tray is there to take the item: a StatusNotifierItem host on the session bus
// (waybar, plasmashell, GNOME's AppIndicator extension), or an XEmbed tray on X11. Qt asks the bus
// for a host once and keeps the answer for the life of the process, on X11 as elsewhere, so a host
// that starts after the program would never be used: this asks the bus again at each look, without
// waiting on the host's process, and never asks Qt (a host gets our own item).
#include <QDBusConnection>
#include <QObject>
#include <functional>

class TrayHost : public QObject {
 public:
  // hostCameUp runs when an answer finds a host that the one before did not, so that the tray is
  // taken at once rather than at the next look.
  explicit TrayHost(const QDBusConnection& bus, std::function<void()> hostCameUp = {}, QObject* parent = nullptr);

  // Whether the tray icon can show now. Where a host is needed, the bus is asked again for the
  // next call, so one that has just come up is seen a call later.
  bool available();
  // The last answer of the bus: a host registered with the StatusNotifierWatcher.
  bool hostUp() const { return m_hostUp; }

 private:
  void ask();

  QDBusConnection m_bus;
  std::function<void()> m_hostCameUp;
  bool m_hostUp = false;
  bool m_asking = false;
};
