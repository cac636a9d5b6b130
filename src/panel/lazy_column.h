#pragma once
// A column of cards in a scroll column that makes only the cards in view and a little around it:
// the others wait as room of their estimated height, so the scroll bar tells the whole list's
// length. A card far out of view is deleted again unless it holds view state (an unfolded row, a
// question, the pointer), has the focus or is still coming in. The first and the last card and
// the neighbours of the focused one are always made, so Tab and Backtab walk into the list from
// either end and on from card to card, each scrolling the next into view. Whatever changes above
// the view (cards that come or go, rooms that turn out taller or shorter than estimated once their
// cards are made), the view stays on the card at its top; at the very top it stays at the top.
//
// A card kept for an entry is shown the entry's new values while it is near the view, and when it
// comes near again otherwise: a refresh costs only what shows. LazyCards below finds the cards
// again by key.
#include <QObject>
#include <QPointer>
#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include "panel/transitions.h"

class ScrollColumn;
class QWidget;

class LazyColumn : public QObject {
 public:
  struct Transition {
    bool animated = false;
    double scale = kRowScale;
  };
  struct Hooks {
    // The entry's card, showing its values, made in `content`.
    std::function<QWidget*(std::size_t index, QWidget& content)> make;
    // Shows the entry's values in a card made for it before.
    std::function<void(QWidget& card, std::size_t index, bool animated)> show;
    // The card holds view state that deleting it would lose.
    std::function<bool(const QWidget& card)> holds;
  };
  struct Entry {
    QWidget* card = nullptr;  // made for this entry before
    int estimate = 0;         // its height while it is not made
    Transition transition;    // how it comes, when new
    bool fresh = false;       // new: it comes by its transition if it is made now
  };
  struct Gone {
    QWidget* card = nullptr;
    Transition transition;  // how it goes, when in view
  };

  // The cards go into `scroll`'s column from its start. The column must go before `scroll` does:
  // it watches the view and the focus, and what it would find in a scroll area half torn down
  // is no longer one.
  LazyColumn(ScrollColumn& scroll, Hooks hooks);

  // The entries now, in order, and the cards of those that went away.
  void reset(std::vector<Entry> entries, const std::vector<Gone>& gone, bool animated);

  std::size_t size() const { return m_slots.size(); }
  QWidget* card(std::size_t index) const { return m_slots[index].card; }
  // The cards made, in order; leaving ones are not counted.
  std::vector<QWidget*> cards() const;
  bool leaving(const QWidget* widget) const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  struct Slot {
    QWidget* card = nullptr;
    int estimate = 0;
    Transition transition;
    bool fresh = false;
    bool stale = false;   // not yet shown its entry's latest values
    bool made = false;    // made since the last placing: not in the column yet
  };
  struct Anchor {
    QPointer<QWidget> card;
    int offset = 0;  // its top below the view's top
  };

  // The view moved or changed size, or the focus came in: makes what now shows.
  void follow();
  void followLater();
  // Makes, shows and deletes cards for the view as it is, then places them, until nothing changes.
  void fillAround(const std::optional<Anchor>& anchor, bool animated);
  bool fill(bool animated);
  void place();
  void settle();
  void restore(const std::optional<Anchor>& anchor);
  std::optional<Anchor> anchorAmong(const std::vector<QWidget*>& cards) const;
  std::optional<std::size_t> focused() const;
  int viewTop() const;
  int viewHeight() const;
  bool inView(const QWidget& card) const;
  bool holds(const QWidget& card) const;
  void release(Slot& slot);

  ScrollColumn& m_scroll;
  Hooks m_hooks;
  std::vector<Slot> m_slots;
  std::vector<QWidget*> m_rooms;  // one per run of cards not made
  std::vector<QPointer<QWidget>> m_leaving;
  bool m_busy = false;
  bool m_followPending = false;
};

// The column's cards found again by key (a pid, a group ID): a key seen before keeps its card, a
// new one gets a card made by the hooks when it comes near the view, and the card of a key that
// went away fades (and folds) out when in view, else goes at once.
template <class Key>
class LazyCards : public LazyColumn {
 public:
  using LazyColumn::LazyColumn;

  // One key per entry, in order, with its estimated height; `transition` tells how each comes or goes.
  void reset(const std::vector<Key>& keys, const std::vector<int>& estimates,
             const std::function<Transition(const Key&)>& transition, bool animated) {
    std::map<Key, std::size_t> index;
    std::vector<Entry> entries;
    entries.reserve(keys.size());
    for (std::size_t i = 0; i < keys.size(); ++i) {
      const auto before = m_index.find(keys[i]);
      const bool fresh = before == m_index.end();
      entries.push_back({fresh ? nullptr : card(before->second), estimates[i], transition(keys[i]), fresh});
      index.emplace(keys[i], i);
    }
    std::vector<Gone> gone;
    for (const auto& [key, at] : m_index)
      if (index.count(key) == 0 && card(at)) gone.push_back({card(at), transition(key)});
    m_index = std::move(index);
    LazyColumn::reset(std::move(entries), gone, animated);
  }

  // The card of `key`, when it is made.
  QWidget* find(const Key& key) const {
    const auto it = m_index.find(key);
    return it == m_index.end() ? nullptr : card(it->second);
  }

 private:
  std::map<Key, std::size_t> m_index;
};
