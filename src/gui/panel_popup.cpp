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
#include "gui/panel_placement.h"
#include "panel/content_view.h"

namespace {

constexpr qint64 kSameClickMs = 300;  // a closing click and its arrival at the item

// The room on the screen around `point`.
QRect roomAround(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? panelRoom(*screen) : QRect(QPoint(0, 0), QSize(1920, 1080));
}

}  // namespace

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
  const QSize size = m_content->sizeHint().expandedTo(m_content->minimumSize()).boundedTo(m_content->maximumSize());
  // Shorter than the panel where the screen is: its page takes what is lost and scrolls.
  if (m_placement == Placement::byCompositor) {
    const QScreen* where = screen();
    m_content->setFixedHeight(where ? std::min(size.height(), panelRoom(*where).height()) : size.height());
    adjustSize();
    show();
    raise();
    activateWindow();
    return;
  }
  const QPoint cursor = QCursor::pos();
  const QPoint near = item && item->isValid() ? item->center() : cursor;
  const QRect geometry = popupGeometry(item, cursor, size, roomAround(near), ContentView::kMinimumHeight);
  m_content->setFixedHeight(geometry.height());
  adjustSize();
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
