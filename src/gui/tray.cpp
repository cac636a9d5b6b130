#include "gui/tray.h"

#include <QCoreApplication>
#include <QIcon>
#include <QPixmap>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "gui/panel_popup.h"
#include "gui/tray_icon.h"

namespace {

// Trays ask for 16 to 48 pixels; one picture large enough for a dense screen is scaled down for
// the rest, which keeps the redraw on a change of the count short.
constexpr int kPixels = 64;

QIcon iconFor(std::int64_t leftovers) {
  return QIcon(QPixmap::fromImage(trayImage(leftovers, kPixels)));
}

}  // namespace

Tray::Tray(StoreBridge& bridge, PanelPopup& popup, QObject* parent)
    : QObject(parent), m_bridge(bridge), m_popup(popup) {
  prepareTrayImages(kPixels);
  connect(m_menu.addAction(QStringLiteral("Open")), &QAction::triggered, this, &Tray::open);
  connect(m_menu.addAction(QStringLiteral("Quit")), &QAction::triggered, this, [] { QCoreApplication::quit(); });
  m_icon.setContextMenu(&m_menu);
  connect(&m_icon, &QSystemTrayIcon::activated, this, &Tray::activated);
  connect(&m_bridge, &StoreBridge::changed, this, &Tray::sync);
  sync(false);
  m_icon.show();
}

// The menu's entries go one by one before the menu: the entry that Qt made for each in the menu
// it hands a StatusNotifierItem tray is deleted only as its action goes, never with the menu.
Tray::~Tray() {
  m_menu.clear();
}

void Tray::sync(bool) {
  const std::int64_t leftovers = m_bridge.store().orphanCount();
  if (m_drawn != leftovers) {
    m_drawn = leftovers;
    m_icon.setIcon(iconFor(leftovers));
  }
  // A tray hears of every new tooltip (a StatusNotifierItem tray over D-Bus): only a changed one.
  if (QString toolTip = trayToolTip(m_bridge.store()); toolTip != m_toolTip) {
    m_toolTip = std::move(toolTip);
    m_icon.setToolTip(m_toolTip);
  }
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

std::optional<QRect> Tray::itemGeometry() const {
  const QRect geometry = m_icon.geometry();
  return geometry.isValid() && !geometry.isEmpty() ? std::optional<QRect>(geometry) : std::nullopt;
}
