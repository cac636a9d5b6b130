#pragma once
// The tray item over the StatusNotifierItem protocol, for trays that speak it (waybar,
// plasmashell, GNOME's AppIndicator extension): it owns a name of its own on the bus, shows the
// pictures and the tooltip it is given, offers its menu over com.canonical.dbusmenu, and registers
// with the tray's watcher, again whenever the watcher comes back (a desktop panel that restarts).
// Its tooltip keeps the title and the description apart, which Qt's own item does not.
#include <QDBusConnection>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QImage>
#include <QObject>
#include <QPoint>
#include <functional>
#include <optional>
#include <string>

#include "gui/dbus_menu.h"
#include "gui/sni_types.h"

// What the item shows: its pictures, and the icon theme folder and name under which trays that
// read a theme find them drawn for their own size.
struct SniIcon {
  QString themePath;
  QString name;
  SniPixmaps pixmaps;
  bool operator==(const SniIcon&) const = default;
};

class SniItem : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierItem")
  Q_PROPERTY(QString Category READ category)
  Q_PROPERTY(QString Id READ id)
  Q_PROPERTY(QString Title READ title)
  Q_PROPERTY(QString Status READ status)
  Q_PROPERTY(int WindowId READ windowId)
  Q_PROPERTY(QString IconThemePath READ iconThemePath)
  Q_PROPERTY(QString IconName READ iconName)
  Q_PROPERTY(SniPixmaps IconPixmap READ iconPixmap)
  Q_PROPERTY(QString OverlayIconName READ none)
  Q_PROPERTY(SniPixmaps OverlayIconPixmap READ noPixmaps)
  Q_PROPERTY(QString AttentionIconName READ none)
  Q_PROPERTY(SniPixmaps AttentionIconPixmap READ noPixmaps)
  Q_PROPERTY(QString AttentionMovieName READ none)
  Q_PROPERTY(SniToolTip ToolTip READ toolTip)
  Q_PROPERTY(bool ItemIsMenu READ itemIsMenu)
  Q_PROPERTY(QDBusObjectPath Menu READ menu)

 public:
  struct Actions {
    std::function<void()> activate;                 // a click on the item
    std::function<void(QPoint at)> contextMenu;     // for trays that do not show the menu themselves
  };

  SniItem(QDBusConnection bus, Actions actions, std::vector<DBusMenuEntry> menu, QObject* parent = nullptr);
  ~SniItem() override;

  // Absent once the item is on the bus, else why it is not.
  const std::optional<std::string>& failure() const { return m_failure; }
  QString serviceName() const { return m_service; }

  // Each announced to the tray only when it differs from what it had. Both texts are plain: the
  // description goes out as the markup trays read it as. A new name is announced with the theme
  // folder as well: waybar reads the folder again only then, and would not find the name.
  void setIcon(const SniIcon& icon);
  void setToolTip(const QString& title, const QString& description);

  QString category() const { return QStringLiteral("ApplicationStatus"); }
  QString id() const { return QStringLiteral("tavlin"); }
  QString title() const { return QStringLiteral("tavlin"); }
  QString status() const { return QStringLiteral("Active"); }
  int windowId() const { return 0; }
  QString none() const { return {}; }
  QString iconThemePath() const { return m_icon.themePath; }
  QString iconName() const { return m_icon.name; }
  SniPixmaps iconPixmap() const { return m_icon.pixmaps; }
  SniPixmaps noPixmaps() const { return {}; }
  SniToolTip toolTip() const { return m_toolTip; }
  bool itemIsMenu() const { return false; }
  QDBusObjectPath menu() const;

 public slots:
  void Activate(int x, int y);
  void SecondaryActivate(int x, int y);
  void ContextMenu(int x, int y);
  void Scroll(int delta, const QString& orientation);

 signals:
  void NewTitle();
  void NewIcon();
  void NewIconThemePath(const QString& path);
  void NewAttentionIcon();
  void NewOverlayIcon();
  void NewToolTip();
  void NewStatus(const QString& status);

 private:
  void registerWithWatcher();

  QDBusConnection m_bus;
  Actions m_actions;
  DBusMenu m_menu;
  QDBusServiceWatcher m_watcher;
  QString m_service;
  std::optional<std::string> m_failure;
  SniIcon m_icon;
  SniToolTip m_toolTip{QString(), {}, title(), QString()};
};

// The pictures of an image for the item: ARGB32 pixels, each in network byte order.
SniPixmap sniPixmap(const QImage& image);
