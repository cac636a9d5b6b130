#pragma once
// Lists of cards and rows follow the store by identity, not rebuilt, so that confirmations,
// expanded rows and the hover survive every refresh that keeps their key.
//
// reconcile() makes a layout hold, from index `first` on, one widget per entry in the entries'
// order, and returns them in that order:
// - an entry's key (keyOf(entry): a pid, a group or item ID, a worktree) is a typed value, unique
//   within one list;
// - a key seen before keeps its widget, the very same object, moved to its new place (the caller
//   then shows the entry's new values in it);
// - a new key gets the widget make(entry) builds, which fades in;
// - a key that went away loses its widget: it fades out (by `scale`, a card's or a row's plain
//   fade) and is deleted at the end. Until then it keeps its place, the reconciler counts it as
//   leaving, and the others are ordered around it as if it were not there.
#include <QBoxLayout>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <map>
#include <set>
#include <vector>

#include "panel/transitions.h"

// Puts `widget` at index `at` of `layout`, or leaves it there, after stepping over the widgets
// `leaving` names (they keep their places while they fade); returns the index after it. The widget
// is new to the layout or lies after `at`.
template <class Leaving>
int placeAt(QBoxLayout& layout, int at, QWidget* widget, Leaving leaving) {
  while (at < layout.count() && leaving(layout.itemAt(at)->widget())) ++at;
  if (at < layout.count() && layout.itemAt(at)->widget() == widget) return at + 1;
  layout.removeWidget(widget);
  layout.insertWidget(at, widget);
  return at + 1;
}

template <class Key, class W>
class KeyedWidgets {
 public:
  template <class Entry, class KeyOf, class Make>
  std::vector<W*> reconcile(QBoxLayout& layout, int first, const std::vector<Entry>& entries, KeyOf keyOf, Make make,
                            bool animated, double scale = kRowScale) {
    std::set<Key> wanted;
    for (const Entry& entry : entries) wanted.insert(keyOf(entry));
    dropGone(wanted, animated, scale);
    std::vector<W*> ordered;
    int at = first;
    for (const Entry& entry : entries) {
      W*& widget = m_widgets[keyOf(entry)];
      const bool made = widget == nullptr;
      if (made) widget = make(entry);
      ordered.push_back(widget);
      at = placeAt(layout, at, widget, [this](const QWidget* each) { return leaving(each); });
      if (!made) continue;
      // A layout shows what it is given only on a later turn of the event loop; show it now.
      widget->show();
      fadeIn(widget, animated, scale);
    }
    return ordered;
  }

  W* find(const Key& key) const {
    const auto it = m_widgets.find(key);
    return it == m_widgets.end() ? nullptr : it->second;
  }
  // A widget of a key that went away, still fading out in its place.
  bool leaving(const QWidget* widget) const {
    return widget && std::any_of(m_leaving.begin(), m_leaving.end(),
                                 [widget](const QPointer<QWidget>& each) { return each.data() == widget; });
  }
  std::size_t size() const { return m_widgets.size(); }
  bool empty() const { return m_widgets.empty(); }

 private:
  void dropGone(const std::set<Key>& wanted, bool animated, double scale) {
    std::erase_if(m_leaving, [](const QPointer<QWidget>& widget) { return widget.isNull(); });
    for (auto it = m_widgets.begin(); it != m_widgets.end();) {
      if (wanted.count(it->first)) {
        ++it;
        continue;
      }
      m_leaving.emplace_back(it->second);
      W* gone = it->second;
      it = m_widgets.erase(it);
      fadeOutAndDelete(gone, animated, Leaving::folds, scale);
    }
  }

  std::map<Key, W*> m_widgets;
  std::vector<QPointer<QWidget>> m_leaving;  // deleted ones turn null and are dropped at the next call
};
