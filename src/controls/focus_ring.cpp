#include "controls/focus_ring.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QPainter>
#include <cmath>

#include "controls/qt_text.h"
#include "controls/theme.h"

namespace {

constexpr double kPen = 2;
constexpr double kOpacity = 0.6;
constexpr const char* kWatcherName = "tavlinKeyboardFocus";

bool movesFocus(int key) {
  return key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Up || key == Qt::Key_Down ||
         key == Qt::Key_Left || key == Qt::Key_Right;
}

// One per application, its child: what the user last moved the focus with.
class KeyboardWatch : public QObject {
 public:
  explicit KeyboardWatch(QObject* application) : QObject(application) { setObjectName(kWatcherName); }
  bool navigating = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::KeyPress && movesFocus(static_cast<QKeyEvent*>(event)->key())) navigating = true;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::TouchBegin) navigating = false;
    return QObject::eventFilter(watched, event);
  }
};

KeyboardWatch* findWatch() {
  return qApp ? qApp->findChild<KeyboardWatch*>(toQString(kWatcherName), Qt::FindDirectChildrenOnly) : nullptr;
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
      m_control(control),
      m_shape(std::move(shape)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  hide();
  m_control.installEventFilter(this);
}

void FocusRing::showRing(bool shown) {
  m_shown = shown;
  follow();
}

void FocusRing::follow() {
  const bool visible = m_shown && m_control.isVisible();
  if (visible) {
    const QRectF ring = m_shape().boundingRect().adjusted(-kPen, -kPen, kPen, kPen);
    const QPoint origin = parentWidget() == &m_control ? QPoint() : m_control.pos();
    setGeometry(ring.toAlignedRect().translated(origin));
    raise();
    update();
  }
  setVisible(visible);
}

bool FocusRing::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      follow();
      break;
    case QEvent::ParentChange:
      if (m_control.parentWidget()) setParent(m_control.parentWidget());
      follow();
      break;
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(withOpacity(themeFor(m_control).accent, kOpacity), kPen));
  painter.setBrush(Qt::NoBrush);
  // The shape in the control's coordinates, placed where this widget sits over it.
  const QPoint origin = parentWidget() == &m_control ? QPoint() : m_control.pos();
  painter.translate(origin - pos());
  painter.drawPath(m_shape());
}
