#include "tour/welcome.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "app/store.h"
#include "panel/store_bridge.h"
#include "tour/menu_bar_button.h"
#include "tour/palette.h"
#include "tour/pointer_view.h"
#include "tour/welcome_view.h"

namespace Welcome {

namespace {

constexpr int kPointerDelayMs = 600;

void finish(bool opening);

class TourWindow : public QWidget {
 public:
  explicit TourWindow(StoreBridge& bridge)
      : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint) {
    setWindowTitle("tavlin");
    setPalette(Palette::widgets());
    setFixedSize(WelcomeView::kWidth, WelcomeView::kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new WelcomeView(bridge, [](bool opening) { finish(opening); }, 0));
  }

 protected:
  void closeEvent(QCloseEvent* event) override {
    QWidget::closeEvent(event);
    if (event->isAccepted()) finish(false);
  }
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

std::vector<QRect> screenFrames() {
  std::vector<QRect> frames;
  for (const QScreen* screen : QGuiApplication::screens()) frames.push_back(screen->geometry());
  return frames;
}

void point() {
  Tour& shown = tour();
  if (!shown.window || shown.pointer) return;
  // A Wayland client cannot put a window at a place of its choosing.
  if (QGuiApplication::platformName().startsWith("wayland")) return;
  const std::optional<MenuBarButton> button = menuBarButton();
  if (!button || !button->geometry) return;
  const std::optional<QRect> item = button->geometry();
  if (!item) return;
  const std::optional<QRect> frame = pointerFrame(*item, screenFrames());
  if (!frame) return;
  auto* pointer = new PointerView;
  pointer->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowTransparentForInput |
                          Qt::WindowDoesNotAcceptFocus | Qt::X11BypassWindowManagerHint);
  pointer->setAttribute(Qt::WA_ShowWithoutActivating);
  pointer->move(frame->topLeft());
  pointer->show();
  shown.pointer = pointer;
}

void bringForward(QWidget& window) {
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace

void show(StoreBridge& bridge) {
  Tour& shown = tour();
  if (shown.window) return bringForward(*shown.window);
  shown.store = &bridge.store();
  auto* window = new TourWindow(bridge);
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
