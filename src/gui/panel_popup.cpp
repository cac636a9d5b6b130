#include "gui/panel_popup.h"

#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <algorithm>

namespace {

constexpr int kGap = 4;                 // between the item and the popup
constexpr qint64 kSameClickMs = 300;    // a closing click and its arrival at the item

QRect screenAround(QPoint point) {
  QScreen* screen = QGuiApplication::screenAt(point);
  if (!screen) screen = QGuiApplication::primaryScreen();
  return screen ? screen->availableGeometry() : QRect(QPoint(0, 0), QSize(1920, 1080));
}

}  // namespace

QPoint popupPosition(std::optional<QRect> item, QPoint cursor, QSize size, QRect screen) {
  const QRect anchor = item && item->isValid() ? *item : QRect(cursor, QSize(1, 1));
  int x = anchor.center().x() - size.width() / 2;
  const bool upper = anchor.center().y() < screen.center().y();
  int y = upper ? anchor.bottom() + 1 + kGap : anchor.top() - kGap - size.height();
  x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
  y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
  return {x, y};
}

PanelPopup::PanelPopup(ContentMaker makeContent)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_makeContent(std::move(makeContent)) {
  setWindowTitle("tavlin");
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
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
  const QPoint cursor = QCursor::pos();
  const QPoint near = item && item->isValid() ? item->center() : cursor;
  move(popupPosition(item, cursor, size(), screenAround(near)));
  show();
}

void PanelPopup::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_closed.start();
  if (m_content) m_content->deleteLater();
  m_content = nullptr;
}
