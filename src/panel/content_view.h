#pragma once
// The panel: a frame 480 wide and 600 high with the header, the update banner while an update is
// ready, the tab bar, the selected tab's page, a divider and the footer. On a screen too short for
// it, its window makes it shorter: the page gives way and scrolls, the rest keeps its height. The
// application hands it the makers of its five pages; a tab switch deletes the page shown and makes
// the new one, so a page's view state starts fresh each time.
#include <QWidget>
#include <array>
#include <functional>

#include "panel/panel_tab.h"

class FooterView;
class PanelHeader;
class PanelTabBar;
class PageScroll;
class StoreBridge;
class UpdateBanner;

using PageMaker = std::function<QWidget*(StoreBridge& bridge, QWidget* parent)>;

class ContentView : public QWidget {
 public:
  using Tab = PanelTab;
  static constexpr int kWidth = 480;
  static constexpr int kHeight = 600;
  // The shortest it becomes: the header, the tab bar, the footer and a few lines of the page.
  static constexpr int kMinimumHeight = 320;

  // Pages in the order of the tabs: orphans, sessions, disk, settings, about.
  ContentView(StoreBridge& bridge, std::array<PageMaker, kPanelTabCount> pages, Tab start = Tab::orphans,
              QWidget* parent = nullptr);

  Tab tab() const { return m_tab; }
  void selectTab(Tab tab);
  QWidget* page() const { return m_page; }
  PanelHeader* header() const { return m_header; }
  UpdateBanner* banner() const { return m_banner; }
  PanelTabBar* tabBar() const { return m_tabBar; }
  FooterView* footer() const { return m_footer; }
  QSize sizeHint() const override { return {kWidth, kHeight}; }

 protected:
  // Each opening of the panel asks for a fresh process scan.
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  // Tab walks the panel as it is read: header, tab bar, the page top to bottom, footer.
  bool focusNextPrevChild(bool next) override;

 private:
  void refresh();
  void makePage();

  StoreBridge& m_bridge;
  std::array<PageMaker, kPanelTabCount> m_pages;
  Tab m_tab;
  PanelHeader* m_header;
  UpdateBanner* m_banner;
  PanelTabBar* m_tabBar;
  PageScroll* m_pageArea;
  QWidget* m_page = nullptr;
  QWidget* m_divider;
  FooterView* m_footer;
};
