#include "controls/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollArea>
#include <algorithm>

#include "controls/qt_text.h"
#include "controls/shapes.h"
#include "controls/theme.h"

namespace {

constexpr double kPen = 2;
constexpr double kOpacity = 0.6;
constexpr const char* kWatcherName = "tavlinKeyboardFocus";

bool movesFocus(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down ||
         key == Qt::Key_Left || key == Qt::Key_Right;
}

bool isPress(const QEvent& event) {
  return event.type() == QEvent::MouseButtonPress || event.type() == QEvent::MouseButtonDblClick ||
         event.type() == QEvent::TouchBegin;
}

// One per application, its child: what the user last moved the focus with.
class KeyboardWatch : public QObject {
 public:
  explicit KeyboardWatch(QObject* application) : QObject(application) { setObjectName(kWatcherName); }
  bool navigating = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && movesFocus(static_cast<QKeyEvent*>(event)->key())) navigating = true;
    if (isPress(*event)) navigating = false;
    return QObject::eventFilter(watched, event);
  }
};

KeyboardWatch* findWatch() {
  return qApp ? qApp->findChild<KeyboardWatch*>(toQString(kWatcherName), Qt::FindDirectChildrenOnly) : nullptr;
}

// Tells its ring of every press of a mouse button in the application while the ring shows. A
// watcher apart from the ring, which already filters its control's own events.
class PressWatch : public QObject {
 public:
  PressWatch(QObject* ring, std::function<void()> pressed) : QObject(ring), m_pressed(std::move(pressed)) {}

  void setWatching(bool on) {
    if (on == m_watching || !qApp) return;
    m_watching = on;
    if (on) qApp->installEventFilter(this);
    else qApp->removeEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (isPress(*event)) m_pressed();
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void()> m_pressed;
  bool m_watching = false;
};

// Where a ring is drawn: the control's window, or the scrolled content it sits in.
QWidget* ringHost(QWidget& control) {
  QWidget* host = &control;
  for (QWidget* up = control.parentWidget(); up; up = up->parentWidget()) {
    host = up;
    if (up->isWindow()) break;
    const QWidget* viewport = up->parentWidget();
    const auto* scroll = viewport ? qobject_cast<const QScrollArea*>(viewport->parentWidget()) : nullptr;
    if (scroll && scroll->widget() == up) break;
  }
  return host;
}

bool isReturn(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
  return (key.key() == Qt::Key_Return || key.key() == Qt::Key_Enter) && modifiers == Qt::NoModifier;
}

}  // namespace

namespace keyboardFocus {

void watch() {
  if (!qApp || findWatch()) return;
  qApp->installEventFilter(new KeyboardWatch(qApp));
}

bool navigating() {
  const KeyboardWatch* watched = findWatch();
  return watched && watched->navigating;
}

}  // namespace keyboardFocus

// Hidden, the ring waits inside its control, so it lives exactly as long as the control does.
FocusRing::FocusRing(QWidget& control, std::function<QPainterPath()> shape)
    : QWidget(&control),
      m_control(&control),
      m_shape(std::move(shape)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  keyboardFocus::watch();
  m_presses = new PressWatch(this, [this] {
    m_keyboard = false;
    showRing();
  });
  control.installEventFilter(this);
  // Shown, the ring lives in its host, which may outlast the control.
  connect(&control, &QObject::destroyed, this, [this] {
    hide();
    deleteLater();
  });
}

void FocusRing::showRing() {
  static_cast<PressWatch*>(m_presses)->setWatching(shown());
  follow();
}

void FocusRing::follow() {
  if (!shown() || !m_control->isVisible()) {
    watchBetween(nullptr);
    hide();
    if (m_control && parentWidget() != m_control) setParent(m_control);
    return;
  }
  QWidget* host = ringHost(*m_control);
  if (parentWidget() != host) setParent(host);
  watchBetween(host);
  const QRectF ring = m_shape().boundingRect().adjusted(-kPen, -kPen, kPen, kPen);
  setGeometry(ring.toAlignedRect().translated(m_control->mapTo(host, QPoint(0, 0))));
  raise();
  update();
  show();
}

void FocusRing::watchBetween(QWidget* host) {
  std::vector<QPointer<QWidget>> between;
  if (host)
    for (QWidget* up = m_control->parentWidget(); up; up = up->parentWidget()) {
      between.emplace_back(up);
      if (up == host) break;
    }
  for (const QPointer<QWidget>& was : m_between)
    if (was && std::find(between.begin(), between.end(), was) == between.end()) was->removeEventFilter(this);
  for (const QPointer<QWidget>& now : between)
    if (std::find(m_between.begin(), m_between.end(), now) == m_between.end()) now->installEventFilter(this);
  m_between = std::move(between);
}

// The ring is for someone moving through the controls by keyboard: a window that takes the focus
// hands it to its first control, and a removed control hands it on as if by Tab, with no key
// pressed. A window that comes back keeps what the focus was.
void FocusRing::focusChanged(QEvent* event) {
  if (event->type() == QEvent::FocusIn) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool tabbed = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason;
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      m_keyboard = (tabbed && keyboardFocus::navigating()) || reason == Qt::ShortcutFocusReason;
  }
  showRing();
}

bool FocusRing::takesKey(QEvent* event) const {
  if (event->type() != QEvent::KeyPress && event->type() != QEvent::ShortcutOverride) return false;
  const auto* button = qobject_cast<const QAbstractButton*>(m_control.data());
  return button && button->isEnabled() && shown() && isReturn(*static_cast<QKeyEvent*>(event));
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  if (watched != m_control) {
    // A widget the control sits in moved, changed size or moved to another parent.
    const QEvent::Type type = event->type();
    if (type == QEvent::Move || type == QEvent::Resize || type == QEvent::ParentChange) follow();
    return QWidget::eventFilter(watched, event);
  }
  if (takesKey(event)) {
    // Claimed before a shortcut of the window can take it, then clicked.
    event->accept();
    if (event->type() == QEvent::KeyPress && !static_cast<QKeyEvent*>(event)->isAutoRepeat())
      static_cast<QAbstractButton*>(m_control.data())->click();
    return true;
  }
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      follow();
      break;
    case QEvent::ParentChange:
      follow();
      break;
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      focusChanged(event);
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
  if (!m_control) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(withOpacity(themeFor(*m_control).accent, kOpacity), kPen));
  painter.setBrush(Qt::NoBrush);
  // The shape in the control's coordinates, placed where this widget sits over it.
  painter.translate(m_control->mapTo(parentWidget(), QPoint(0, 0)) - pos());
  painter.drawPath(m_shape());
}

std::function<QPainterPath()> capsuleRing(const QWidget& control) {
  return [&control] {
    return capsule(QRectF(control.rect()).adjusted(-kFocusRingGap, -kFocusRingGap, kFocusRingGap, kFocusRingGap));
  };
}
