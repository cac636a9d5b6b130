#pragma once
// The status item on a Linux desktop: a tray icon with the doll and the leftover count, whose
// click opens and closes the panel, and a menu with Open and Quit for trays that pass on no plain
// click. While it shows, it is the status item's button the tour and the notification reach.
//
// Trays that speak StatusNotifierItem get an item of our own, with pictures drawn for each size, in
// an icon theme of its own as well, and a tooltip that reads whole whether the tray shows its title
// alone or its description too; Qt's tray icon stays for XEmbed trays.
#include <QIcon>
#include <QMenu>
#include <QObject>
#include <QSystemTrayIcon>
#include <cstdint>
#include <memory>
#include <optional>

#include "gui/tray_host.h"
#include "gui/tray_icon.h"
#include "tour/tray_item.h"

class PanelPopup;
class SniItem;
class StoreBridge;
class TrayIconTheme;

// Qt's icon for an XEmbed tray: a picture drawn for each common tray size, which Qt takes as it is
// rather than shrinking a larger one.
QIcon trayIcon(const TrayPicture& picture);

class Tray : public QObject {
 public:
  Tray(StoreBridge& bridge, PanelPopup& popup, TrayKind kind, QObject* parent = nullptr);
  ~Tray() override;

  // A host came up while Qt's icon shows: our own item takes its place. False when it could not
  // (no name on the bus), and Qt's icon stays.
  bool moveToStatusNotifier();
  // The host went while an XEmbed tray is there: Qt's icon takes the place of our item, which
  // nobody shows any more.
  void moveToXEmbed();
  bool ownItem() const { return m_item != nullptr; }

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
  std::unique_ptr<TrayIconTheme> m_theme;   // the item's pictures, for trays that read a theme
  std::unique_ptr<QSystemTrayIcon> m_icon;  // on an XEmbed tray
  std::optional<TrayPicture> m_drawn;       // what the icon shows
};
