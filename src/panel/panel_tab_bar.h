#pragma once
// The bar of the panel's five tabs on a tinted plate, with the leftover count on "Leftover" and
// the number of idle sessions on "Sessions".
#include <QWidget>
#include <array>
#include <functional>

#include "panel/panel_tab.h"

class StoreBridge;
class TabButton;

class PanelTabBar : public QWidget {
 public:
  // chosen runs when a tab is clicked.
  PanelTabBar(StoreBridge& bridge, PanelTab selected, std::function<void(PanelTab)> chosen,
              QWidget* parent = nullptr);

  void setSelected(PanelTab tab);
  TabButton* button(PanelTab tab) const { return m_buttons[static_cast<int>(tab)]; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void sync(bool animated);

  StoreBridge& m_bridge;
  std::array<TabButton*, kPanelTabCount> m_buttons{};
};
