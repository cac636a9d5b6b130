#include "gui/panel_popup.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/reading_order.h"

namespace {

constexpr int kGap = 4;                 // between the item and the popup
constexpr qint64 kSameClickMs = 300;    // a closing click and its arrival at the item

QRect screenAround(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1920, 1080));
}

}  // namespace

QRect popupGeometry(std::optional<QRect> item, QPoint cursor, QSize size, QRect screen) {
  const QRect anchor = item && item->isValid() ? *item : QRect(cursor, QSize(1, 1));
  const bool upper = anchor.center().y() < screen.center().y();
  // The room between the item and the screen's far edge, less the gap.
  const int room = upper ? screen.bottom() - anchor.bottom() - kGap : anchor.top() - kGap - screen.top();
  const int height = std::min(size.height(), std::max(room, std::min(kPopupMinimumHeight, size.height())));
  int x = anchor.center().x() - size.width() / 2;
  int y = upper ? anchor.bottom() + 1 + kGap : anchor.top() - kGap - height;
  x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
  y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - height));
  return {QPoint(x, y), QSize(size.width(), height)};
}

PanelPopup::PanelPopup(ContentMaker makeContent, Placement placement)
    : QWidget(nullptr, placement == Placement::besideItem ? Qt::Popup | Qt::FramelessWindowHint : Qt::Dialog),
      m_makeContent(std::move(makeContent)),
      m_placement(placement) {
  setWindowTitle(QStringLiteral("tavlin"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // Minimum and maximum size alike: a window of a fixed size floats in tiling compositors.
  if (m_placement == Placement::byCompositor) layout->setSizeConstraint(QLayout::SetFixedSize);
}

void PanelPopup::toggle(std::optional<QRect> item) {
  if (isVisible()) return hide();
  if (m_closed.isValid() && m_closed.elapsed() < kSameClickMs) return;
  open(item);
}

void PanelPopup::open(std::optional<QRect> item) {
  if (isVisible()) return;
  m_content = m_makeContent(this);
  layout()->addWidget(m_content);
  adjustSize();
  if (m_placement == Placement::byCompositor) {
    show();
    raise();
    activateWindow();
    return;
  }
  const QPoint cursor = QCursor::pos();
  const QPoint near = item && item->isValid() ? item->center() : cursor;
  const QRect geometry = popupGeometry(item, cursor, size(), screenAround(near));
  // The content's fixed height gives way; its page takes what is lost and scrolls.
  if (geometry.height() != height()) {
    m_content->setFixedHeight(geometry.height());
    adjustSize();
  }
  move(geometry.topLeft());
  show();
}

void PanelPopup::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_closed.start();
  if (m_content) m_content->deleteLater();
  m_content = nullptr;
}

bool PanelPopup::focusNextPrevChild(bool next) {
  return focusNextInReadingOrder(*this, next);
}

void PanelPopup::keyPressEvent(QKeyEvent* event) {
  if (m_placement == Placement::byCompositor && event->key() == Qt::Key_Escape) return hide();
  QWidget::keyPressEvent(event);
}

void PanelPopup::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (m_placement != Placement::byCompositor || event->type() != QEvent::ActivationChange) return;
  // Looked at once the focus has settled: a drop-down list of the panel's own takes it for a while.
  QTimer::singleShot(0, this, &PanelPopup::closeUnlessActive);
}

void PanelPopup::closeUnlessActive() {
  if (isVisible() && !isActiveWindow() && !QApplication::activePopupWidget()) hide();
}
