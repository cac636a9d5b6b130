/*
 * A row of five TabButtons on a rounded, faintly tinted plate. Titles and symbols come from kTabs
 * by enum index. Badge counts come from the store: leftovers and idle sessions for the first two
 * tabs, none for the rest. The constructor builds the buttons once; sync refreshes only the counts
 * on each store change, and the selection changes only through setSelected.
 */
#include "panel/panel_tab_bar.h"

#include <QHBoxLayout>
#include <QPainter>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/qt_text.h"
#include "controls/shapes.h"
#include "controls/tab_button.h"

namespace {

struct TabLook {
  const char* title;
  const char* symbol;
};

// Indexed by the PanelTab value, so the entries must stay in the enum's order.
constexpr std::array<TabLook, kPanelTabCount> kTabs{{{"Leftover", "moon.zzz"},
                                                     {"Sessions", "terminal"},
                                                     {"Disk", "internaldrive"},
                                                     {"Settings", "gearshape"},
                                                     {"About", "info.circle"}}};
// Outside the plate: 12 left and right, 10 below; inside: 4 all round.
const QMargins kOuter(12, 0, 12, 10);
const QMargins kInner(4, 4, 4, 4);
constexpr double kRadius = 10;
constexpr double kFill = 0.06;

std::array<std::optional<int>, kPanelTabCount> badges(const Store& store) {
  return {static_cast<int>(store.orphanCount()), static_cast<int>(store.idleSessions().size()), std::nullopt,
          std::nullopt, std::nullopt};
}

}  // namespace

PanelTabBar::PanelTabBar(StoreBridge& bridge, PanelTab selected, std::function<void(PanelTab)> chosen,
                         QWidget* parent)
    : QWidget(parent), m_bridge(bridge) {
  auto* row = new QHBoxLayout(this);
  // The layout insets add up to 16, 4, 16, 14, so the buttons sit 4 points inside the plate that
  // paintEvent fills.
  row->setContentsMargins(kOuter + kInner);
  row->setSpacing(2);
  const auto counts = badges(m_bridge.store());
  for (int i = 0; i < kPanelTabCount; ++i) {
    const auto tab = static_cast<PanelTab>(i);
    m_buttons[i] = new TabButton(toQString(kTabs[i].title), kTabs[i].symbol, counts[i], tab == selected,
                                 [chosen, tab] { chosen(tab); }, this);
    row->addWidget(m_buttons[i]);
  }
  connect(&m_bridge, &StoreBridge::changed, this, &PanelTabBar::sync);
}

void PanelTabBar::setSelected(PanelTab tab) {
  for (int i = 0; i < kPanelTabCount; ++i) m_buttons[i]->setSelected(static_cast<PanelTab>(i) == tab);
}

void PanelTabBar::sync(bool) {
  const auto counts = badges(m_bridge.store());
  for (int i = 0; i < kPanelTabCount; ++i) m_buttons[i]->setCount(counts[i]);
}

void PanelTabBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The plate is the widget minus the outer margins, filled with the primary colour at 6% opacity
  // with 10-point corners.
  painter.fillPath(continuousRoundedRect(QRectF(rect().marginsRemoved(kOuter)), kRadius),
                   withOpacity(themeFor(*this).primary, kFill));
}
