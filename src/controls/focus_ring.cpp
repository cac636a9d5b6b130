#include "controls/focus_ring.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPainter>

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

FocusRing::FocusRing(QWidget& control, std::function<QPainterPath()> shape)
    : QWidget(control.parentWidget() ? control.parentWidget() : &control),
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
  // The ring lives in the control's parent, which may outlast the control.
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
  const bool visible = shown() && m_control->isVisible();
  if (visible) {
    const QRectF ring = m_shape().boundingRect().adjusted(-kPen, -kPen, kPen, kPen);
    const QPoint origin = parentWidget() == m_control ? QPoint() : m_control->pos();
    setGeometry(ring.toAlignedRect().translated(origin));
    raise();
    update();
  }
  setVisible(visible);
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
  if (watched != m_control) return QWidget::eventFilter(watched, event);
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
      if (m_control->parentWidget()) setParent(m_control->parentWidget());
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
  const QPoint origin = parentWidget() == m_control ? QPoint() : m_control->pos();
  painter.translate(origin - pos());
  painter.drawPath(m_shape());
}

std::function<QPainterPath()> capsuleRing(const QWidget& control) {
  return [&control] {
    return capsule(QRectF(control.rect()).adjusted(-kFocusRingGap, -kFocusRingGap, kFocusRingGap, kFocusRingGap));
  };
}
