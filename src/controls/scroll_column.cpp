#include "controls/scroll_column.h"

#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>

#include "controls/theme.h"

ScrollColumn::ScrollColumn(int insetX, int insetBottom, int spacing, QWidget* parent) : QScrollArea(parent) {
  setUpScrollArea(*this);
  setWidgetResizable(true);
  auto* content = new QWidget;
  m_column = new QVBoxLayout(content);
  m_column->setContentsMargins(insetX, 0, insetX, insetBottom);
  m_column->setSpacing(spacing);
  m_column->addStretch(1);
  setWidget(content);
  // setWidget() makes the content paint its own opaque background; an opaque widget is drawn past
  // any fade of the widgets around it, so a list that comes or goes would not fade on screen.
  content->setAutoFillBackground(false);
}

void ScrollColumn::append(QWidget* item, Qt::Alignment alignment) {
  m_column->insertWidget(m_column->count() - 1, item, 0, alignment);
}

ScrollColumn* scrollingPage(QWidget& page, int insetX, int insetBottom, int spacing) {
  auto* scroll = new ScrollColumn(insetX, insetBottom, spacing);
  auto* fill = new QVBoxLayout(&page);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(scroll);
  return scroll;
}

void ScrollColumn::changeEvent(QEvent* event) {
  QScrollArea::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) styleScrollBar(*this);
}

void setUpScrollArea(QScrollArea& area) {
  area.setFrameShape(QFrame::NoFrame);
  // Tab passes to the controls inside and scrolls to them; the area itself is no stop.
  area.setFocusPolicy(Qt::NoFocus);
  area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  area.setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  area.viewport()->setAutoFillBackground(false);
  styleScrollBar(area);
}

void styleScrollBar(QAbstractScrollArea& area) {
  const QColor thumb = withOpacity(themeFor(area).primary, 0.3);
  area.verticalScrollBar()->setStyleSheet(
      QStringLiteral("QScrollBar:vertical { width: 8px; background: transparent; margin: 2px 1px 2px 1px; }"
                     "QScrollBar::handle:vertical { background: %1; border-radius: 3px; min-height: 24px; }"
                     "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
                     "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: transparent; }")
          .arg(thumb.name(QColor::HexArgb)));
}
