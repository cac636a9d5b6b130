#include "tour/welcome.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/app_icon.h"
#include "tour/palette.h"
#include "tour/pointer_view.h"
#include "tour/welcome_view.h"

namespace {

constexpr int kPointerDelayMs = 600;

// Hides a window at once and lets it go once the event loop comes round.
template <class W>
void dismiss(QPointer<W>& window) {
  if (W* w = window.data()) {
    w->hide();
    w->deleteLater();
  }
  window.clear();
}

std::vector<QRect> screenFrames() {
  std::vector<QRect> frames;
  for (const QScreen* screen : QGuiApplication::screens()) frames.push_back(screen->geometry());
  return frames;
}

std::optional<QRect> itemGeometry(const std::optional<TrayItem>& button) {
  return button && button->geometry ? button->geometry() : std::nullopt;
}

// Also back from where the user had minimised it.
void bringForward(QWidget& window) {
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

class Welcome::TourWindow : public QWidget {
 public:
  TourWindow(Welcome& welcome, TrayPlace place)
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
        m_welcome(welcome),
        m_view(new WelcomeView(welcome.m_bridge, [&welcome](bool opening) { welcome.finish(opening); }, 0, place)) {
    setWindowTitle(QStringLiteral("tavlin"));
    setWindowIcon(appIcon());
    setPalette(Palette::widgets());
    setFixedSize(WelcomeView::kWidth, WelcomeView::kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
  }

  WelcomeView& view() const { return *m_view; }

 protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted()) m_welcome.finish(false);
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) m_welcome.showPointerWithWindow();
  }

 private:
  Welcome& m_welcome;
  WelcomeView* m_view;
};

Welcome::Welcome(StoreBridge& bridge, TrayItemFinder trayItem) : m_bridge(bridge), m_trayItem(std::move(trayItem)) {}

Welcome::~Welcome() {
  delete m_pointer.data();
  delete m_window.data();
}

void Welcome::show() {
  if (m_window) return bringForward(*m_window);
  auto* window = new TourWindow(*this, trayPlace());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window->geometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
  m_window = window;
  bringForward(*window);
  pointLater();
}

void Welcome::trayArrived() {
  if (!m_window) return;
  // The words change at once; where the item sits is known only a little later. A pointer at the
  // tray's last item (Qt's icon, which our own item replaced) would point at nothing.
  m_window->view().setTrayPlace(trayPlace());
  dismiss(m_pointer);
  pointLater();
}

bool Welcome::pointerDue() const {
  return m_pointerTimer && m_pointerTimer->isActive();
}

// Tied to the window: closed before it fires, it never fires.
void Welcome::pointLater() {
  if (!m_pointerTimer || m_pointerTimer->parent() != m_window.data()) {
    m_pointerTimer = new QTimer(m_window);
    m_pointerTimer->setSingleShot(true);
    QObject::connect(m_pointerTimer, &QTimer::timeout, m_window, [this] { point(); });
  }
  m_pointerTimer->start(kPointerDelayMs);
}

QWidget* Welcome::window() const {
  return m_window.data();
}

QWidget* Welcome::pointer() const {
  return m_pointer.data();
}

std::optional<TrayItem> Welcome::menuBarButton() const {
  return m_trayItem ? m_trayItem() : std::nullopt;
}

void Welcome::finish(bool opening) {
  m_bridge.store().markTourSeen();
  if (m_pointerTimer) m_pointerTimer->stop();
  dismiss(m_pointer);
  dismiss(m_window);
  if (!opening) return;
  if (const std::optional<TrayItem> button = menuBarButton(); button && button->click) button->click();
}

// The badge shows only while its window does: a minimised tour takes it along.
void Welcome::showPointerWithWindow() {
  if (m_pointer) m_pointer->setVisible(m_window && m_window->isVisible() && !m_window->isMinimized());
}

TrayPlace Welcome::trayPlace() const {
  const std::optional<TrayItem> button = menuBarButton();
  if (!button) return TrayPlace::none;
  const std::optional<QRect> item = itemGeometry(button);
  const std::optional<PointerFrame> frame = item ? pointerFrame(*item, screenFrames()) : std::nullopt;
  if (!frame) return TrayPlace::unknown;
  return frame->above ? TrayPlace::bottom : TrayPlace::top;
}

void Welcome::point() {
  if (!m_window || m_pointer) return;
  // A tray tells where its item is only once the item sits in it.
  m_window->view().setTrayPlace(trayPlace());
  // A Wayland client cannot put a window at a place of its choosing.
  if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) return;
  const std::optional<QRect> item = itemGeometry(menuBarButton());
  if (!item) return;
  const std::optional<PointerFrame> place = pointerFrame(*item, screenFrames());
  if (!place) return;
  auto* pointer = new PointerView;
  pointer->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
  pointer->setAttribute(Qt::WA_ShowWithoutActivating);
  pointer->aim(item->x() + item->width() / 2.0 - place->frame.x(), place->above);
  pointer->hangAt(place->frame.topLeft());
  m_pointer = pointer;
  showPointerWithWindow();
}
