#pragma once
// Lists of cards and rows follow the store by identity: a widget is found again by its key
// (group ID, pid, item ID), updated in place and moved where the new order puts it; only keys that
// are new get a widget, and only keys that went away lose theirs. Confirmations, expanded rows and
// the hover survive every refresh that keeps their key.
#include <QBoxLayout>
#include <QWidget>
#include <map>
#include <set>
#include <vector>

#include "panel/transitions.h"

template <class Key, class W>
class KeyedWidgets {
 public:
  // Makes the layout hold, from index `first` on, one widget per key in the order of `keys`
  // (widgets still fading out keep their places in between). `make(key)` builds a missing one.
  // Widgets come and go by the transitions' scale (a card's, or a row's plain fade). Returns the
  // widgets in key order.
  template <class Make>
  std::vector<W*> reconcile(QBoxLayout& layout, int first, const std::vector<Key>& keys, Make make, bool animated,
                            double scale = kRowScale) {
    const std::set<Key> wanted(keys.begin(), keys.end());
    for (auto it = m_widgets.begin(); it != m_widgets.end();) {
      if (wanted.count(it->first)) {
        ++it;
        continue;
      }
      W* gone = it->second;
      it = m_widgets.erase(it);
      fadeOutAndDelete(gone, animated, Leaving::folds, scale);
    }
    std::vector<W*> ordered;
    int at = first;
    for (const Key& key : keys) {
      W*& widget = m_widgets[key];
      const bool made = widget == nullptr;
      if (made) widget = make(key);
      ordered.push_back(widget);
      while (at < layout.count() && isLeaving(layout.itemAt(at)->widget())) ++at;
      if (at < layout.count() && layout.itemAt(at)->widget() == widget) {
        ++at;
        continue;
      }
      layout.removeWidget(widget);
      layout.insertWidget(at++, widget);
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
  std::size_t size() const { return m_widgets.size(); }
  bool empty() const { return m_widgets.empty(); }

 private:
  std::map<Key, W*> m_widgets;
};
