#include "gui/tray.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QGuiApplication>
#include <QIcon>
#include <QPixmap>
#include <array>
#include <vector>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/qt_text.h"
#include "gui/panel_popup.h"
#include "gui/sni_item.h"
#include "gui/tray_icon.h"
#include "gui/tray_icon_theme.h"
#include "gui/tray_tooltip.h"

namespace {

// Trays ask for 16 to 32 pixels, twice that at scale 2 (44 for the common 22). One drawn for each
// keeps the badge's digits crisp where the tray takes the picture of its size (Qt's own icon in an
// XEmbed tray, lxqt-panel, a theme's picture in xfce4-panel and waybar); a picture shrunk from a
// larger one blurs them. From the item's own list xfce4-panel and waybar take the largest.
constexpr std::array kPixels{16, 22, 24, 32, 44, 48, 64};

std::vector<QImage> imagesFor(const TrayPicture& picture) {
  std::vector<QImage> images;
  for (const int pixels : kPixels) images.push_back(trayImage(picture, pixels));
  return images;
}

SniIcon itemIcon(const std::vector<QImage>& images, TrayIconTheme* theme) {
  SniIcon icon;
  for (const QImage& image : images) icon.pixmaps.append(sniPixmap(image));
  if (const std::optional<QString> name = theme ? theme->show(images) : std::nullopt) {
    icon.themePath = toQString(theme->folder());
    icon.name = *name;
  }
  return icon;
}

}  // namespace

QIcon trayIcon(const TrayPicture& picture) {
  QIcon icon;
  for (const QImage& image : imagesFor(picture)) icon.addPixmap(QPixmap::fromImage(image));
  return icon;
}

Tray::Tray(StoreBridge& bridge, PanelPopup& popup, TrayKind kind, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_popup(popup) {
  connect(m_menu.addAction(QStringLiteral("Open")), &QAction::triggered, this, &Tray::open);
  connect(m_menu.addAction(QStringLiteral("Quit")), &QAction::triggered, this, [] { QCoreApplication::quit(); });
  for (const int pixels : kPixels) prepareTrayImages(pixels);
  if (kind == TrayKind::statusNotifier) showStatusNotifier();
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

bool Tray::moveToStatusNotifier() {
  if (m_item) return true;
  showStatusNotifier();
  if (!m_item) return false;
  m_icon.reset();
  m_drawn.reset();
  sync(false);
  return true;
}

void Tray::moveToXEmbed() {
  if (!m_item) return;
  m_item.reset();
  m_theme.reset();
  showIcon();
  m_drawn.reset();
  sync(false);
  m_icon->show();
}

void Tray::showStatusNotifier() {
  SniItem::Actions actions{[this] { m_popup.toggle(std::nullopt); }, [this](QPoint at) { contextMenu(at); }};
  m_item = std::make_unique<SniItem>(
      QDBusConnection::sessionBus(), std::move(actions),
      std::vector<DBusMenuEntry>{{QStringLiteral("Open"), [this] { open(); }},
                                 {QStringLiteral("Quit"), [] { QCoreApplication::quit(); }}});
  if (m_item->failure()) return m_item.reset();
  const std::vector<int> sides(kPixels.begin(), kPixels.end());
  m_theme = std::make_unique<TrayIconTheme>(trayThemeFolder(), sides);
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
  m_icon = std::make_unique<QSystemTrayIcon>();
  m_icon->setContextMenu(&m_menu);
  connect(m_icon.get(), &QSystemTrayIcon::activated, this, &Tray::activated);
}

void Tray::sync(bool) {
  const TrayPicture picture = trayPicture(m_bridge.store());
  const bool redraw = m_drawn != picture;
  m_drawn = picture;
  if (m_item) {
    if (redraw) m_item->setIcon(itemIcon(imagesFor(picture), m_theme.get()));
    const TrayToolTipTexts texts = trayToolTipTexts(m_bridge.store());
    m_item->setToolTip(toQString(texts.title), toQString(texts.description));
    return;
  }
  if (redraw) m_icon->setIcon(trayIcon(picture));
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
