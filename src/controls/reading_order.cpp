#include "controls/reading_order.h"

#include <QApplication>
#include <QScrollArea>
#include <algorithm>

#include "controls/focus_ring.h"

namespace {

bool isTabStop(const QWidget& widget, const QWidget& root) {
  return (widget.focusPolicy() & Qt::TabFocus) == Qt::TabFocus && widget.isEnabled() && widget.isVisibleTo(&root);
}

// The shown child widgets of `parent` as read: in lines from the top, a widget joining a line when
// its middle lies within the line's first widget, left to right within a line. A hidden one has no
// place, unless it holds the focus, which is being handed on from where it stood.
std::vector<QWidget*> childrenAsRead(const QWidget& parent) {
  const QWidget* focus = QApplication::focusWidget();
  std::vector<QWidget*> children;
  for (QObject* child : parent.children()) {
    auto* widget = qobject_cast<QWidget*>(child);
    // A focus ring sits over the control it marks, apart from the layout that is read.
    if (!widget || widget->isWindow() || dynamic_cast<const FocusRing*>(widget)) continue;
    if (widget->isVisibleTo(&parent) || widget == focus || widget->isAncestorOf(focus)) children.push_back(widget);
  }
  std::stable_sort(children.begin(), children.end(),
                   [](const QWidget* a, const QWidget* b) { return a->geometry().top() < b->geometry().top(); });
  std::vector<QWidget*> read;
  read.reserve(children.size());
  for (std::size_t first = 0; first < children.size();) {
    const QRect line = children[first]->geometry();
    std::size_t end = first + 1;
    while (end < children.size() && children[end]->geometry().center().y() <= line.bottom()) ++end;
    std::stable_sort(children.begin() + static_cast<std::ptrdiff_t>(first),
                     children.begin() + static_cast<std::ptrdiff_t>(end),
                     [](const QWidget* a, const QWidget* b) { return a->geometry().left() < b->geometry().left(); });
    read.insert(read.end(), children.begin() + static_cast<std::ptrdiff_t>(first),
                children.begin() + static_cast<std::ptrdiff_t>(end));
    first = end;
  }
  return read;
}

// Every widget below `parent` in reading order, a section before what it holds.
void walk(const QWidget& parent, std::vector<QWidget*>& out) {
  for (QWidget* child : childrenAsRead(parent)) {
    out.push_back(child);
    walk(*child, out);
  }
}

void scrollIntoView(QWidget& control) {
  for (QWidget* above = control.parentWidget(); above; above = above->parentWidget())
    if (auto* scroll = qobject_cast<QScrollArea*>(above); scroll && scroll->widget() &&
                                                          scroll->widget()->isAncestorOf(&control))
      scroll->ensureWidgetVisible(&control, 0, 8);
}

// The stop after (or before) `from` below `root`, round at the ends; from the start when `from`
// is not below it. Null when no control takes the focus.
QWidget* stopAfter(const QWidget& root, const QWidget* from, bool next) {
  std::vector<QWidget*> all;
  walk(root, all);
  if (!next) std::reverse(all.begin(), all.end());
  const auto at = std::find(all.begin(), all.end(), from);
  // From `from` on, then round from the start up to it.
  std::vector<QWidget*> ahead(at == all.end() ? all.begin() : at + 1, all.end());
  ahead.insert(ahead.end(), all.begin(), at == all.end() ? all.begin() : at);
  const auto target = std::find_if(ahead.begin(), ahead.end(), [&](QWidget* w) { return isTabStop(*w, root); });
  return target == ahead.end() ? nullptr : *target;
}

bool isBelow(const QWidget& root, const QWidget* widget) {
  std::vector<QWidget*> all;
  walk(root, all);
  return std::find(all.begin(), all.end(), widget) != all.end();
}

}  // namespace

std::vector<QWidget*> readingOrder(const QWidget& root) {
  std::vector<QWidget*> all;
  walk(root, all);
  std::vector<QWidget*> stops;
  for (QWidget* widget : all)
    if (isTabStop(*widget, root)) stops.push_back(widget);
  return stops;
}

bool focusNextInReadingOrder(const QWidget& root, bool next) {
  QWidget* const current = QApplication::focusWidget();
  QWidget* target = stopAfter(root, current, next);
  if (!target) return false;
  const Qt::FocusReason reason = next ? Qt::TabFocusReason : Qt::BacktabFocusReason;
  target->setFocus(reason);
  // A control that shows only while the keyboard is on its neighbour (a row's kill mark beside its
  // line) appears as the focus lands, between where it came from and where it went: going back,
  // the mark is then the nearer stop, as it is the next one going on. Twice at most, for a
  // landing that brings a control whose own landing brings another.
  for (int again = 0; again < 2 && isBelow(root, current); ++again) {
    QWidget* nearer = stopAfter(root, current, next);
    if (!nearer || nearer == target) break;
    target = nearer;
    target->setFocus(reason);
  }
  scrollIntoView(*target);
  return true;
}

void showInPlace(std::initializer_list<ShownControl> controls, QWidget* heir) {
  bool handsOn = false;
  for (const ShownControl& c : controls) {
    if (c.shown) c.control->show();
    else handsOn = handsOn || c.control->hasFocus();
  }
  if (handsOn && heir && heir->isVisible() && heir->isEnabled()) heir->setFocus(Qt::TabFocusReason);
  for (const ShownControl& c : controls)
    if (!c.shown) c.control->hide();
}
