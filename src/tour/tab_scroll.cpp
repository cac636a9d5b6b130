/*
 * Builds the shared tab frame. The tab's own layout holds only the unframed scroll area, and
 * callers fill the returned inner layout.
 */
#include "tour/tab_scroll.h"

#include <QScrollArea>

namespace {

constexpr int kSides = 12;
constexpr int kBottom = 12;

}  // namespace

QVBoxLayout* scrollingContent(QWidget& tab, int spacing) {
  auto* scroll = new QScrollArea;
  scroll->setFrameShape(QFrame::NoFrame);
  // A resizable widget keeps the content at the viewport's width, so text reflows instead of
  // needing a horizontal bar.
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->viewport()->setAutoFillBackground(false);
  auto* content = new QWidget;
  content->setAutoFillBackground(false);
  auto* layout = new QVBoxLayout(content);
  layout->setContentsMargins(kSides, 0, kSides, kBottom);
  layout->setSpacing(spacing);
  scroll->setWidget(content);
  auto* outer = new QVBoxLayout(&tab);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(scroll);
  return layout;
}
