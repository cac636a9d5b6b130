#include "panel/lazy_column.h"

#include <QApplication>
#include <QEvent>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/scroll_column.h"
#include "panel/column_span.h"
#include "panel/reconcile.h"

namespace {

// How tall a column that is not shown yet expects its view to be: the panel's full height.
constexpr int kUnshownHeight = 600;
// Cards are made this many view heights above and below the view, and kept this many.
constexpr double kMadeAround = 0.5;
constexpr double kKeptAround = 2;
// Placing cards can move the view (to keep its top card) and bring others into it: a few rounds
// settle it.
constexpr int kRounds = 4;

// The room of a run of cards not made.
QWidget* makeRoom(QWidget& content) {
  auto* room = new QWidget(&content);
  room->setAttribute(Qt::WA_TransparentForMouseEvents);
  room->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  return room;
}

}  // namespace

LazyColumn::LazyColumn(ScrollColumn& scroll, Hooks hooks) : m_scroll(scroll), m_hooks(std::move(hooks)) {
  m_scroll.viewport()->installEventFilter(this);
  connect(m_scroll.verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyColumn::follow);
  connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
    if (now && m_scroll.content()->isAncestorOf(now)) follow();
  });
}

void LazyColumn::reset(std::vector<Entry> entries, const std::vector<Gone>& gone, bool animated) {
  m_busy = true;
  std::vector<QWidget*> staying;
  for (const Entry& entry : entries)
    if (entry.card) staying.push_back(entry.card);
  const std::optional<Anchor> anchor = anchorAmong(staying);
  std::erase_if(m_leaving, [](const QPointer<QWidget>& widget) { return widget.isNull(); });
  for (const Gone& each : gone) {
    // Out of view nobody sees it go, and its fold would only move the view.
    const bool seen = each.transition.animated && inView(*each.card);
    if (seen) {
      m_leaving.emplace_back(each.card);
      // Its room closes as it folds; what comes up into the view then is made once it is gone.
      connect(each.card, &QObject::destroyed, this, &LazyColumn::followLater);
    }
    fadeOutAndDelete(each.card, seen, Leaving::folds, each.transition.scale);
  }
  m_slots.clear();
  m_slots.reserve(entries.size());
  for (const Entry& entry : entries)
    m_slots.push_back({entry.card, entry.estimate, entry.transition, entry.fresh, entry.card != nullptr, false});
  // The new entries stand as rooms first, so that the view finds its top card again before it
  // looks for what to make.
  place();
  settle();
  restore(anchor);
  fillAround(anchor, animated);
  for (Slot& slot : m_slots) slot.fresh = false;
  m_busy = false;
}

std::vector<QWidget*> LazyColumn::cards() const {
  std::vector<QWidget*> made;
  for (const Slot& slot : m_slots)
    if (slot.card) made.push_back(slot.card);
  return made;
}

bool LazyColumn::leaving(const QWidget* widget) const {
  return widget && std::any_of(m_leaving.begin(), m_leaving.end(),
                               [widget](const QPointer<QWidget>& each) { return each.data() == widget; });
}

bool LazyColumn::eventFilter(QObject* watched, QEvent* event) {
  // A new size comes while Qt lays the scroll area out: the cards follow once it is done.
  if (watched == m_scroll.viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    followLater();
  return QObject::eventFilter(watched, event);
}

void LazyColumn::followLater() {
  if (m_followPending) return;
  m_followPending = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        m_followPending = false;
        follow();
      },
      Qt::QueuedConnection);
}

void LazyColumn::follow() {
  if (m_busy) return;
  m_busy = true;
  std::vector<QWidget*> made = cards();
  fillAround(anchorAmong(made), false);
  m_busy = false;
}

void LazyColumn::fillAround(const std::optional<Anchor>& anchor, bool animated) {
  for (int round = 0; round < kRounds && fill(animated); ++round) {
    place();
    settle();
    restore(anchor);
  }
}

bool LazyColumn::fill(bool animated) {
  const int top = viewTop(), height = viewHeight();
  std::vector<int> heights;
  heights.reserve(m_slots.size());
  // A card that is not laid out yet counts its estimate.
  const bool laidOut = m_scroll.isVisible();
  for (const Slot& slot : m_slots)
    heights.push_back(slot.card && laidOut && !slot.made ? slot.card->height() : slot.estimate);
  const std::vector<int> tops = columnTops(heights, m_scroll.column()->spacing());
  const auto around = [&](double views) {
    const int margin = static_cast<int>(height * views);
    return itemsWithin(tops, heights, top - margin, top + height + margin);
  };
  const ColumnSpan near = around(kMadeAround), kept = around(kKeptAround);
  const std::optional<std::size_t> focus = focused();
  bool changed = false;
  for (std::size_t i = 0; i < m_slots.size(); ++i) {
    Slot& slot = m_slots[i];
    const bool nearFocus = focus && i + 1 >= *focus && i <= *focus + 1;
    const bool pinned = i == 0 || i + 1 == m_slots.size() || nearFocus;
    if (!slot.card) {
      if (!near.contains(i) && !pinned) continue;
      slot.card = m_hooks.make(i, *m_scroll.content());
      slot.made = true;
      slot.stale = false;
      changed = true;
    } else if (near.contains(i) && slot.stale) {
      m_hooks.show(*slot.card, i, animated);
      slot.stale = false;
      changed = true;
    } else if (!pinned && !kept.contains(i) && !slot.made && !holds(*slot.card)) {
      release(slot);
      changed = true;
    }
  }
  return changed;
}

// What the user opened in it, or a transition still running on it.
bool LazyColumn::holds(const QWidget& card) const {
  return m_hooks.holds(card) || card.graphicsEffect();
}

void LazyColumn::release(Slot& slot) {
  m_scroll.column()->removeWidget(slot.card);
  delete slot.card;
  slot.card = nullptr;
  slot.stale = false;
}

// Puts the cards and the rooms between them into the column in order, around the leaving cards.
void LazyColumn::place() {
  QVBoxLayout& column = *m_scroll.column();
  const int spacing = column.spacing();
  std::vector<QWidget*> order;
  std::size_t rooms = 0;
  int run = -1;  // the height of the room being gathered
  const auto closeRoom = [&] {
    if (run < 0) return;
    if (rooms == m_rooms.size()) m_rooms.push_back(makeRoom(*m_scroll.content()));
    QWidget* room = m_rooms[rooms++];
    room->setFixedHeight(run);
    order.push_back(room);
    run = -1;
  };
  for (const Slot& slot : m_slots) {
    if (!slot.card) {
      run = run < 0 ? slot.estimate : run + spacing + slot.estimate;
      continue;
    }
    closeRoom();
    order.push_back(slot.card);
  }
  closeRoom();
  for (; m_rooms.size() > rooms; m_rooms.pop_back()) delete m_rooms.back();

  int at = 0;
  for (QWidget* widget : order) at = placeAt(column, at, widget, [this](const QWidget* each) { return leaving(each); });
  // A layout shows what it is given only on a later turn of the event loop; show it now.
  for (QWidget* room : m_rooms) room->show();
  for (Slot& slot : m_slots) {
    if (!slot.made) continue;
    slot.made = false;
    slot.card->show();
    fadeIn(slot.card, slot.fresh && slot.transition.animated, slot.transition.scale);
  }
}

// Lays the column out now, and the scroll area around it, so that the cards have their places.
void LazyColumn::settle() {
  if (QLayout* layout = m_scroll.content()->layout()) layout->activate();
  QCoreApplication::sendPostedEvents(m_scroll.viewport(), QEvent::LayoutRequest);
}

void LazyColumn::restore(const std::optional<Anchor>& anchor) {
  if (!anchor || !anchor->card) return;
  m_scroll.verticalScrollBar()->setValue(anchor->card->y() - anchor->offset);
}

std::optional<LazyColumn::Anchor> LazyColumn::anchorAmong(const std::vector<QWidget*>& cards) const {
  const int top = viewTop();
  // At the very top the view stays there and shows what comes above its first card.
  if (!m_scroll.isVisible() || top <= 0) return std::nullopt;
  QWidget* first = nullptr;
  for (QWidget* card : cards)
    if (card->isVisible() && card->geometry().bottom() >= top && (!first || card->y() < first->y())) first = card;
  if (!first) return std::nullopt;
  return Anchor{first, first->y() - top};
}

std::optional<std::size_t> LazyColumn::focused() const {
  const QWidget* focus = QApplication::focusWidget();
  if (!focus || !m_scroll.content()->isAncestorOf(focus)) return std::nullopt;
  for (std::size_t i = 0; i < m_slots.size(); ++i)
    if (m_slots[i].card && (m_slots[i].card == focus || m_slots[i].card->isAncestorOf(focus))) return i;
  return std::nullopt;
}

int LazyColumn::viewTop() const {
  return m_scroll.verticalScrollBar()->value();
}

int LazyColumn::viewHeight() const {
  return m_scroll.isVisible() ? std::max(1, m_scroll.viewport()->height()) : kUnshownHeight;
}

bool LazyColumn::inView(const QWidget& card) const {
  if (!m_scroll.isVisible() || !card.isVisible()) return false;
  const int top = viewTop();
  return card.geometry().intersects(QRect(card.x(), top, std::max(1, card.width()), viewHeight()));
}
