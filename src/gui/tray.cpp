#include "gui/tray.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <array>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "gui/panel_popup.h"
#include "gui/sni_item.h"
#include "gui/tray_icon.h"

namespace {

// Trays ask for 16 to 48 pixels; one picture large enough for a dense screen is scaled down for
// the rest, which keeps the redraw on a change of the count short.
constexpr int kPixels = 64;
// A StatusNotifierItem tray picks the picture nearest its size from those it is given.
constexpr std::array kItemPixels{16, 22, 32, 48, 64};

QIcon iconFor(const TrayPicture& picture) {
  return QIcon(QPixmap::fromImage(trayImage(picture, kPixels)));
}

SniPixmaps pixmapsFor(const TrayPicture& picture) {
  SniPixmaps pixmaps;
  for (const int pixels : kItemPixels) pixmaps.append(sniPixmap(trayImage(picture, pixels)));
  return pixmaps;
}

}  // namespace

Tray::Tray(StoreBridge& bridge, PanelPopup& popup, Kind kind, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_popup(popup) {
  connect(m_menu.addAction(QStringLiteral("Open")), &QAction::triggered, this, &Tray::open);
  connect(m_menu.addAction(QStringLiteral("Quit")), &QAction::triggered, this, [] { QCoreApplication::quit(); });
  if (kind == Kind::statusNotifier) showStatusNotifier();
  // Without a name on the bus, Qt's icon is the one left to try.
  if (!m_item) showIcon();
  connect(&m_bridge, &StoreBridge::changed, this, &Tray::sync);
  sync(false);
  if (m_icon) m_icon->show();
}

// The menu's entries go one by one before the menu: were the icon Qt's StatusNotifierItem after
// all, the entry Qt made for each in the menu it hands the tray is deleted only as its action
// goes, never with the menu.
Tray::~Tray() {
  m_menu.clear();
}

void Tray::showStatusNotifier() {
  for (const int pixels : kItemPixels) prepareTrayImages(pixels);
  SniItem::Actions actions{[this] { m_popup.toggle(std::nullopt); }, [this](QPoint at) { contextMenu(at); }};
  m_item = std::make_unique<SniItem>(
      QDBusConnection::sessionBus(), std::move(actions),
      std::vector<DBusMenuEntry>{{QStringLiteral("Open"), [this] { open(); }},
                                 {QStringLiteral("Quit"), [] { QCoreApplication::quit(); }}});
  if (m_item->failure()) m_item.reset();
}

// Wayland hangs a menu only from a window of the program's own: without one it would be a window
// of its own, which tiling compositors stretch over the screen. The panel offers Quit as well.
void Tray::contextMenu(QPoint at) {
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
    m_popup.open(std::nullopt);
  else
    m_menu.popup(at);
}

void Tray::showIcon() {
  prepareTrayImages(kPixels);
  m_icon = std::make_unique<QSystemTrayIcon>();
  m_icon->setContextMenu(&m_menu);
  connect(m_icon.get(), &QSystemTrayIcon::activated, this, &Tray::activated);
}

void Tray::sync(bool) {
  const TrayPicture picture = trayPicture(m_bridge.store());
  const bool redraw = m_drawn != picture;
  m_drawn = picture;
  if (m_item) {
    if (redraw) m_item->setPixmaps(pixmapsFor(picture));
    m_item->setDescription(trayDescription(m_bridge.store()));
    return;
  }
  if (redraw) m_icon->setIcon(iconFor(picture));
  m_icon->setToolTip(trayToolTip(m_bridge.store()));
}

void Tray::activated(QSystemTrayIcon::ActivationReason reason) {
  if (reason == QSystemTrayIcon::Trigger) m_popup.toggle(itemGeometry());
}

void Tray::open() {
  m_popup.open(itemGeometry());
}

TrayItem Tray::item() {
  return TrayItem{[this] { clicked(); }, [this] { return itemGeometry(); }};
}

// A click from within the program, never one that closed the popup on its way: it toggles.
void Tray::clicked() {
  if (m_popup.isVisible())
    m_popup.hide();
  else
    m_popup.open(itemGeometry());
}

// A StatusNotifierItem tray never says where its item is.
std::optional<QRect> Tray::itemGeometry() const {
  const QRect geometry = m_icon ? m_icon->geometry() : QRect();
  return geometry.isValid() && !geometry.isEmpty() ? std::optional<QRect>(geometry) : std::nullopt;
}
