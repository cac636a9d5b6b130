/*
 * Keeps a single page at the viewport's width and at least the viewport's height, refitting it
 * whenever the viewport resizes or the page asks for a new layout. The scroll area owns the page,
 * and setting a new one deletes the old.
 */
#include "controls/page_scroll.h"

#include <QEvent>
#include <algorithm>

#include "controls/scroll_column.h"

PageScroll::PageScroll(QWidget* parent) : QScrollArea(parent) {
  setUpScrollArea(*this);
  setWidgetResizable(false);
}

void PageScroll::setPage(QWidget* page) {
  // takeWidget() returns the previous page, or null when there was none; it is deleted before
  // anything else happens.
  delete takeWidget();
  if (!page) return;
  setWidget(page);
  // setWidget() fills the page's background, which would be drawn over the fades inside it.
  page->setAutoFillBackground(false);
  // Watching the page's layout requests lets fit() follow changes in its smallest height.
  page->installEventFilter(this);
  fit();
}

void PageScroll::fit() {
  QWidget* page = widget();
  if (!page) return;
  // Whichever is larger, the layout's minimum hint or an explicit minimum height, sets the height
  // below which the area scrolls.
  const int smallest = std::max(page->minimumSizeHint().height(), page->minimumHeight());
  page->resize(viewport()->width(), std::max(viewport()->height(), smallest));
}

bool PageScroll::viewportEvent(QEvent* event) {
  if (event->type() == QEvent::Resize) fit();
  return QScrollArea::viewportEvent(event);
}

bool PageScroll::eventFilter(QObject* watched, QEvent* event) {
  if (watched == widget() && event->type() == QEvent::LayoutRequest) fit();
  return QScrollArea::eventFilter(watched, event);
}

void PageScroll::changeEvent(QEvent* event) {
  QScrollArea::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) styleScrollBar(*this);
}
