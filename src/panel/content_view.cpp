#include "panel/content_view.h"

#include <QPainter>
#include <QShowEvent>
#include <QVBoxLayout>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/divider.h"
#include "controls/page_scroll.h"
#include "controls/reading_order.h"
#include "controls/theme.h"
#include "panel/footer_view.h"
#include "panel/panel_header.h"
#include "panel/panel_tab_bar.h"
#include "panel/update_banner.h"

namespace {

constexpr double kDividerOpacity = 0.4;

}  // namespace

ContentView::ContentView(StoreBridge& bridge, std::array<PageMaker, kPanelTabCount> pages, Tab start,
                         QWidget* parent)
    : QWidget(parent),
      m_bridge(bridge),
      m_pages(std::move(pages)),
      m_tab(start),
      m_header(new PanelHeader(bridge, [this] { refresh(); }, this)),
      m_banner(new UpdateBanner(bridge, this)),
      m_tabBar(new PanelTabBar(bridge, start, [this](Tab tab) { selectTab(tab); }, this)),
      m_pageArea(new PageScroll(this)),
      m_divider(new Divider(kDividerOpacity, this)),
      m_footer(new FooterView(bridge, start == Tab::orphans, this)) {
  setFixedWidth(kWidth);
  setMinimumHeight(kMinimumHeight);
  setMaximumHeight(kHeight);
  resize(kWidth, kHeight);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(m_header);
  column->addWidget(m_banner);
  column->addWidget(m_tabBar);
  column->addWidget(m_pageArea, 1);
  column->addWidget(m_divider);
  column->addWidget(m_footer);
  makePage();
}

void ContentView::selectTab(Tab tab) {
  if (tab == m_tab) return;
  m_tab = tab;
  m_tabBar->setSelected(tab);
  m_footer->setShowKillAll(tab == Tab::orphans);
  makePage();
}

void ContentView::makePage() {
  // The page before goes first, before the new one asks the store for anything.
  m_pageArea->setPage(nullptr);
  m_page = nullptr;
  if (const PageMaker& make = m_pages[static_cast<int>(m_tab)]) m_page = make(m_bridge, m_pageArea);
  if (!m_page) m_page = new QWidget(m_pageArea);  // a page that could not be made leaves a blank
  // Its lists scroll in whatever room the panel leaves; only a panel too short for the page's
  // smallest height scrolls the whole page.
  m_pageArea->setPage(m_page);
}

void ContentView::refresh() {
  m_bridge.store().refresh();
  if (m_tab == Tab::disk) m_bridge.store().refreshDisk();
}

void ContentView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!event->spontaneous()) m_bridge.store().refresh();
}

bool ContentView::focusNextPrevChild(bool next) {
  return focusNextInReadingOrder(*this, next);
}

void ContentView::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), palette().color(QPalette::Window));
}
