#pragma once
// The status item on a Linux desktop: a tray icon with the doll and the leftover count, whose
// click opens and closes the panel, and a menu with Open and Quit for trays that pass on no plain
// click. While it shows, it is the status item's button the tour and the notification reach.
//
// Trays that speak StatusNotifierItem get an item of our own, whose tooltip gives the summary as
// its description under the title; Qt's tray icon stays for XEmbed trays.
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <cstdint>
#include <memory>
#include <optional>

#include "gui/tray_icon.h"
#include "tour/tray_item.h"

class PanelPopup;
class SniItem;
class StoreBridge;

class Tray : public QObject {
 public:
  enum class Kind { statusNotifier, xembed };

  Tray(StoreBridge& bridge, PanelPopup& popup, Kind kind, QObject* parent = nullptr);
  ~Tray() override;

  // Opens the panel at the item; an open one stays.
  void open();
  // The item as the tour, the notification and the snapshot mode reach it, for as long as the
  // tray lives.
  TrayItem item();

 private:
  void showStatusNotifier();
  void contextMenu(QPoint at);
  void showIcon();
  void sync(bool animated);
  void activated(QSystemTrayIcon::ActivationReason reason);
  void clicked();
  std::optional<QRect> itemGeometry() const;

  StoreBridge& m_bridge;
  PanelPopup& m_popup;
  QMenu m_menu;
  std::unique_ptr<SniItem> m_item;          // on a StatusNotifierItem tray
  std::unique_ptr<QSystemTrayIcon> m_icon;  // on an XEmbed tray
  std::optional<TrayPicture> m_drawn;       // what the icon shows
};
