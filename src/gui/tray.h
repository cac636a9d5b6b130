#pragma once
// The status item on a Linux desktop: a tray icon with the doll and the leftover count, whose
// click opens and closes the panel, and a menu with Open and Quit for trays that pass on no plain
// click. While it shows, it is the status item's button the tour and the notification reach.
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <cstdint>
#include <optional>

#include "tour/tray_item.h"

class PanelPopup;
class StoreBridge;

class Tray : public QObject {
 public:
  Tray(StoreBridge& bridge, PanelPopup& popup, QObject* parent = nullptr);
  ~Tray() override;

  const QSystemTrayIcon& icon() const { return m_icon; }
  // Opens the panel at the item; an open one stays.
  void open();
  // The item as the tour, the notification and the snapshot mode reach it, for as long as the
  // tray lives.
  TrayItem item();

 private:
  void sync(bool animated);
  void activated(QSystemTrayIcon::ActivationReason reason);
  void clicked();
  std::optional<QRect> itemGeometry() const;

  StoreBridge& m_bridge;
  PanelPopup& m_popup;
  QSystemTrayIcon m_icon;
  QMenu m_menu;
  std::optional<std::int64_t> m_drawn;  // the count the icon shows
  QString m_toolTip;                     // the tooltip the tray was given
};
