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
#include "tour/menu_bar_button.h"
#include "tour/palette.h"
#include "tour/pointer_view.h"
#include "tour/welcome_view.h"

namespace Welcome {

namespace {

constexpr int kPointerDelayMs = 600;

void finish(bool opening);
void showPointerWithWindow();

class TourWindow : public QWidget {
 public:
  TourWindow(StoreBridge& bridge, TrayPlace place)
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
        m_view(new WelcomeView(bridge, [](bool opening) { finish(opening); }, 0, place)) {
    setWindowTitle("tavlin");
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
    if (event->isAccepted()) finish(false);
  }
  void changeEvent(QEvent* event) override {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange) showPointerWithWindow();
  }

 private:
  WelcomeView* m_view;
};

struct Tour {
  QPointer<TourWindow> window;
  QPointer<PointerView> pointer;
  Store* store = nullptr;
};

Tour& tour() {
  static Tour shown;
  return shown;
}

// Hides a window at once and lets it go once the event loop comes round.
template <class W>
void dismiss(QPointer<W>& window) {
  if (W* w = window.data()) {
    w->hide();
    w->deleteLater();
  }
  window.clear();
}

void finish(bool opening) {
  Tour& shown = tour();
  if (shown.store) shown.store->markTourSeen();
  dismiss(shown.pointer);
  dismiss(shown.window);
  if (!opening) return;
  if (const std::optional<MenuBarButton> button = menuBarButton(); button && button->click) button->click();
}

// The badge shows only while its window does: a minimised tour takes it along.
void showPointerWithWindow() {
  Tour& shown = tour();
  if (shown.pointer) shown.pointer->setVisible(shown.window && shown.window->isVisible() && !shown.window->isMinimized());
}

std::vector<QRect> screenFrames() {
  std::vector<QRect> frames;
  for (const QScreen* screen : QGuiApplication::screens()) frames.push_back(screen->geometry());
  return frames;
}

std::optional<QRect> itemGeometry(const std::optional<MenuBarButton>& button) {
  return button && button->geometry ? button->geometry() : std::nullopt;
}

TrayPlace trayPlace() {
  const std::optional<MenuBarButton> button = menuBarButton();
  if (!button) return TrayPlace::none;
  const std::optional<QRect> item = itemGeometry(button);
  const std::optional<PointerFrame> frame = item ? pointerFrame(*item, screenFrames()) : std::nullopt;
  if (!frame) return TrayPlace::unknown;
  return frame->above ? TrayPlace::bottom : TrayPlace::top;
}

void point() {
  Tour& shown = tour();
  if (!shown.window || shown.pointer) return;
  // A tray tells where its item is only once the item sits in it.
  shown.window->view().setTrayPlace(trayPlace());
  // A Wayland client cannot put a window at a place of its choosing.
  if (QGuiApplication::platformName().startsWith("wayland")) return;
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
  shown.pointer = pointer;
  showPointerWithWindow();
}

// Also back from where the user had minimised it.
void bringForward(QWidget& window) {
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

void show(StoreBridge& bridge) {
  Tour& shown = tour();
  if (shown.window) return bringForward(*shown.window);
  shown.store = &bridge.store();
  auto* window = new TourWindow(bridge, trayPlace());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = window->geometry();
    frame.moveCenter(screen->availableGeometry().center());
    window->move(frame.topLeft());
  }
  shown.window = window;
  bringForward(*window);
  // Tied to this window: closed before it fires, it never fires.
  QTimer::singleShot(kPointerDelayMs, window, &point);
}

QWidget* window() {
  return tour().window.data();
}

QWidget* pointer() {
  return tour().pointer.data();
}

}  // namespace Welcome
