/*
 * Puts a tray item on the session bus. The constructor registers the menu object and the item
 * object, claims the first free name of the form org.kde.StatusNotifierItem-<pid>-<number>, then
 * registers that name with the watcher, and again each time the watcher's name appears on the bus.
 * A failed step records its reason in the failure text and returns, so later steps never run. The
 * setters keep the icon and the tooltip and emit the change signals trays listen for. The slots
 * pass clicks on to the given actions, and sniPixmap turns an image into the form the IconPixmap
 * property carries.
 */
#include "gui/sni_item.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QtEndian>
#include <unistd.h>

namespace {

constexpr const char* kWatcher = "org.kde.StatusNotifierWatcher";
constexpr const char* kItemPath = "/StatusNotifierItem";
constexpr const char* kMenuPath = "/StatusNotifierItem/Menu";
// Other items of this process, were there any, take the lower numbers.
constexpr int kNames = 16;

QString itemPath() { return QLatin1String(kItemPath); }
QString menuPath() { return QLatin1String(kMenuPath); }

}  // namespace

SniPixmap sniPixmap(const QImage& image) {
  // ARGB32 keeps each pixel as one 32-bit word in host order. qToBigEndian writes that word most
  // significant byte first, so alpha leads on any host. A 2x3 image gives a 24-byte array.
  const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
  SniPixmap pixmap{argb.width(), argb.height(), QByteArray(argb.width() * argb.height() * 4, '\0')};
  auto* out = reinterpret_cast<uchar*>(pixmap.argb.data());
  for (int y = 0; y < argb.height(); ++y) {
    const auto* line = reinterpret_cast<const quint32*>(argb.constScanLine(y));
    for (int x = 0; x < argb.width(); ++x, out += 4) qToBigEndian(line[x], out);
  }
  return pixmap;
}

SniItem::SniItem(QDBusConnection bus, Actions actions, std::vector<DBusMenuEntry> menu, QObject* parent)
    : QObject(parent),
      m_bus(std::move(bus)),
      m_actions(std::move(actions)),
      m_menu(std::move(menu)),
      m_watcher(QLatin1String(kWatcher), m_bus, QDBusServiceWatcher::WatchForRegistration) {
  registerSniTypes();
  // Either failure returns before a name is claimed, so m_service stays empty and the destructor
  // releases no name.
  if (!m_bus.registerObject(menuPath(), &m_menu, QDBusConnection::ExportAllContents) ||
      !m_bus.registerObject(itemPath(), this, QDBusConnection::ExportAllContents)) {
    m_failure = "the item's objects could not be put on the session bus";
    return;
  }
  const QString prefix = QStringLiteral("org.kde.StatusNotifierItem-%1-").arg(::getpid());
  // Stops at the first name the bus grants. With all 16 taken, the item stays off the bus.
  for (int number = 1; number <= kNames && m_service.isEmpty(); ++number)
    if (m_bus.registerService(prefix + QString::number(number))) m_service = prefix + QString::number(number);
  if (m_service.isEmpty()) {
    m_failure = "no name for the item on the session bus";
    return;
  }
  // A panel that restarts brings up a new watcher that knows of no item.
  connect(&m_watcher, &QDBusServiceWatcher::serviceRegistered, this, &SniItem::registerWithWatcher);
  // Covers a watcher that already runs; the connection above covers one that starts later.
  registerWithWatcher();
}

SniItem::~SniItem() {
  if (!m_service.isEmpty()) m_bus.unregisterService(m_service);
  m_bus.unregisterObject(itemPath());
  m_bus.unregisterObject(menuPath());
}

void SniItem::registerWithWatcher() {
  QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kWatcher), QStringLiteral("/StatusNotifierWatcher"),
                                                     QLatin1String(kWatcher), QStringLiteral("RegisterStatusNotifierItem"));
  call << m_service;
  // A missing watcher is not started by the bus for this call. send does not wait for a reply, so
  // nothing here blocks on it.
  call.setAutoStartService(false);
  m_bus.send(call);
}

QDBusObjectPath SniItem::menu() const {
  return QDBusObjectPath(menuPath());
}

void SniItem::setIcon(const SniIcon& icon) {
  // An equal icon announces nothing. A change to the pictures alone emits only NewIcon.
  if (icon == m_icon) return;
  const bool newName = icon.themePath != m_icon.themePath || icon.name != m_icon.name;
  m_icon = icon;
  if (newName && !m_icon.themePath.isEmpty()) emit NewIconThemePath(m_icon.themePath);
  emit NewIcon();
}

void SniItem::setToolTip(const QString& title, const QString& description) {
  // The tooltip carries no icon name or pictures. It is compared after escaping, so equal plain
  // texts give equal tooltips.
  const SniToolTip toolTip{QString(), {}, title, description.toHtmlEscaped()};
  if (toolTip == m_toolTip) return;
  m_toolTip = toolTip;
  emit NewToolTip();
}

void SniItem::Activate(int, int) {
  if (m_actions.activate) m_actions.activate();
}

// Accepted and ignored, as Scroll below is.
void SniItem::SecondaryActivate(int, int) {}

void SniItem::ContextMenu(int x, int y) {
  if (m_actions.contextMenu) m_actions.contextMenu(QPoint(x, y));
}

void SniItem::Scroll(int, const QString&) {}
