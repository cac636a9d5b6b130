#include "gui/scene.h"

#include <QSystemTrayIcon>

#include "gui/panel_popup.h"
#include "gui/panel_window.h"
#include "gui/tray.h"

namespace {

constexpr std::chrono::milliseconds kLookEvery{250};
constexpr int kLooks = 20;  // five seconds

}  // namespace

Scene::Scene(StoreBridge& bridge, std::function<QWidget*(QWidget* parent)> makeContent, WithoutTray withoutTray,
             QObject* parent)
    : QObject(parent), m_bridge(bridge), m_makeContent(std::move(makeContent)), m_withoutTray(withoutTray) {
  m_waiting.setInterval(kLookEvery);
  connect(&m_waiting, &QTimer::timeout, this, &Scene::lookForTray);
  lookForTray();
  if (!m_tray) m_waiting.start();
}

Scene::~Scene() = default;

void Scene::lookForTray() {
  if (QSystemTrayIcon::isSystemTrayAvailable()) {
    m_waiting.stop();
    m_popup = std::make_unique<PanelPopup>(m_makeContent);
    m_tray = std::make_unique<Tray>(m_bridge, *m_popup);
    return;
  }
  if (++m_looks < kLooks) return;
  m_waiting.stop();
  if (m_withoutTray == WithoutTray::nothing) return;
  m_window = std::make_unique<PanelWindow>(m_makeContent(nullptr));
  m_window->show();
}
