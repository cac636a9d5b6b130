#include "gui/scene.h"

#include <QDBusConnection>
#include <QGuiApplication>

#include "gui/panel_popup.h"
#include "gui/panel_window.h"
#include "gui/tray.h"
#include "gui/tray_host.h"
#include "gui/xembed_tray.h"

namespace {

constexpr std::chrono::milliseconds kLookEvery{250};
constexpr int kLooks = 20;  // five seconds
// Once the window shows, a tray that comes up later is looked for at a gentler pace.
constexpr std::chrono::milliseconds kLookLaterEvery{1000};

// No client places its own windows on Wayland: the panel goes where the compositor puts it.
PanelPopup::Placement placement() {
  return QGuiApplication::platformName().startsWith(QLatin1String("wayland")) ? PanelPopup::Placement::byCompositor
                                                                              : PanelPopup::Placement::besideItem;
}

}  // namespace

Scene::Scene(StoreBridge& bridge, std::function<QWidget*(QWidget* parent)> makeContent, WithoutTray withoutTray,
             std::function<bool()> holdWindow, std::function<void()> trayArrived, QObject* parent)
    : QObject(parent),
      m_bridge(bridge),
      m_makeContent(std::move(makeContent)),
      m_withoutTray(withoutTray),
      m_holdWindow(std::move(holdWindow)),
      m_trayArrived(std::move(trayArrived)),
      m_host(new TrayHost(QDBusConnection::sessionBus(), xembedTrayPresent, [this] { trayNews(); }, this)) {
  m_waiting.setInterval(kLookEvery);
  connect(&m_waiting, &QTimer::timeout, this, &Scene::lookForTray);
  m_unseen.setInterval(kLookLaterEvery);
  connect(&m_unseen, &QTimer::timeout, this, &Scene::lookForXEmbedTray);
  lookForTray();
  if (!m_tray) m_waiting.start();
}

Scene::~Scene() = default;

bool Scene::present() {
  if (m_tray) {
    m_tray->open();
    return true;
  }
  if (m_withoutTray == WithoutTray::nothing) return true;
  if (!m_window) {
    if (m_holdWindow && m_holdWindow()) return false;
    openWindow();
  }
  m_window->present();
  return true;
}

// An answer of the bus, or the end of the wait for one.
void Scene::trayNews() {
  if (!m_tray) return lookForTray();
  if (!m_host->hostUp()) return lookForXEmbedTray();
  // Qt's icon went into an XEmbed tray before the bus named a host (a slow answer, or a panel that
  // came up later): our own item takes over.
  if (!m_tray->ownItem() && m_tray->moveToStatusNotifier() && m_trayArrived) m_trayArrived();
}

// Our own item that no host shows any more: Qt's icon goes into an XEmbed tray, now or once one
// is up.
void Scene::lookForXEmbedTray() {
  const bool unseen = m_tray->ownItem() && !m_host->hostUp();
  if (unseen && xembedTrayPresent()) m_tray->moveToXEmbed();
  if (unseen && m_tray->ownItem())
    m_unseen.start();
  else
    m_unseen.stop();
}

void Scene::lookForTray() {
  if (const std::optional<TrayKind> kind = m_host->tray()) {
    adoptTray(*kind);
    if (m_trayArrived) m_trayArrived();
    return;
  }
  if (m_window || ++m_looks < kLooks) return;
  if (m_withoutTray == WithoutTray::nothing) return m_waiting.stop();
  if (m_holdWindow && m_holdWindow()) return;
  openWindow();
}

void Scene::adoptTray(TrayKind kind) {
  m_waiting.stop();
  m_popup = std::make_unique<PanelPopup>(m_makeContent, placement());
  m_tray = std::make_unique<Tray>(m_bridge, *m_popup, kind);
  if (m_window) m_window->setEndsProgram(false);
}

void Scene::openWindow() {
  m_window = std::make_unique<PanelWindow>(m_makeContent(nullptr));
  m_window->show();
  m_waiting.setInterval(kLookLaterEvery);
}
