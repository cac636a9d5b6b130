#include "support/gui/tab_walk.h"

#include <QApplication>
#include <algorithm>

TabWalk walkRoundAndBack(const std::function<void(bool next)>& press, std::size_t most) {
  TabWalk walk;
  for (std::size_t i = 0; i < most; ++i) {
    press(true);
    QWidget* focus = QApplication::focusWidget();
    if (!walk.forward.empty() && focus == walk.forward.front()) break;
    walk.forward.push_back(focus);
  }
  for (std::size_t i = 0; i < walk.forward.size(); ++i) {
    press(false);
    walk.back.push_back(QApplication::focusWidget());
  }
  return walk;
}

std::vector<QWidget*> reversed(const std::vector<QWidget*>& stops) {
  // From the round's first stop, Backtab goes round to its last and on back to the first.
  return {stops.rbegin(), stops.rend()};
}
