#include "panel/session_list.h"

#include <QGridLayout>
#include <QVBoxLayout>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "controls/scroll_column.h"
#include "controls/text_view.h"
#include "panel/clean_view.h"
#include "panel/session_card.h"
#include "panel/transitions.h"

SessionList::SessionList(StoreBridge& bridge, Groups groups, bool celebrates, std::string emptyTitle,
                         std::string emptyDetail, QWidget* parent)
    : QWidget(parent),
      m_bridge(bridge),
      m_groups(std::move(groups)),
      m_celebrates(celebrates),
      m_emptyTitle(std::move(emptyTitle)),
      m_emptyDetail(std::move(emptyDetail)) {
  // The list and the empty page share one place, so one can fade out while the other fades in.
  m_stack = new QGridLayout(this);
  m_stack->setContentsMargins(0, 0, 0, 0);
  sync(false);
  connect(&m_bridge, &StoreBridge::changed, this, &SessionList::sync);
}

SessionList::~SessionList() = default;

void SessionList::sync(bool animated) {
  const std::vector<SessionGroup>& groups = m_groups(m_bridge.store());
  if (groups.empty()) showEmpty(animated);
  else showCards(groups, animated);
}

SessionCard* SessionList::card(const std::string& groupID) const {
  return m_cards ? static_cast<SessionCard*>(m_cards->find(groupID)) : nullptr;
}

std::vector<SessionCard*> SessionList::cards() const {
  std::vector<SessionCard*> made;
  if (!m_cards) return made;
  for (QWidget* card : m_cards->cards()) made.push_back(static_cast<SessionCard*>(card));
  return made;
}

void SessionList::showEmpty(bool animated) {
  if (m_scroll) {
    m_cards.reset();
    m_shown.clear();
    fadeOutAndDelete(m_scroll, animated, Leaving::inPlace);
    m_scroll = nullptr;
  }
  if (!m_clean) {
    // Without celebrating, the page keeps to its title and detail: it never shows freed memory.
    m_clean = new CleanView(m_bridge, m_emptyTitle, m_emptyDetail, m_celebrates, this);
    m_stack->addWidget(m_clean, 0, 0);
    m_clean->show();
    fadeIn(m_clean, animated, kPageScale);
  }
  m_clean->sync();
}

void SessionList::makeColumn() {
  // A new list comes in through its cards, each fading in as it grows from 0.96: a fade of the
  // whole list would hold theirs (Qt cannot draw a fade inside a fade).
  m_scroll = new ScrollColumn(12, 12, 10, this);
  m_stack->addWidget(m_scroll, 0, 0);
  m_scroll->show();
  LazyColumn::Hooks hooks;
  hooks.make = [this](std::size_t index, QWidget& content) -> QWidget* {
    return new SessionCard(m_bridge, m_shown[index], &content);
  };
  hooks.show = [this](QWidget& card, std::size_t index, bool animated) {
    static_cast<SessionCard&>(card).setGroup(m_shown[index], animated);
  };
  hooks.holds = [](const QWidget& card) { return static_cast<const SessionCard&>(card).holdsViewState(); };
  m_cards = std::make_unique<LazyCards<std::string>>(*m_scroll, std::move(hooks));
}

void SessionList::showCards(const std::vector<SessionGroup>& groups, bool animated) {
  if (m_clean) {
    fadeOutAndDelete(m_clean, animated, Leaving::inPlace, kPageScale);
    m_clean = nullptr;
  }
  if (!m_scroll) makeColumn();
  m_shown = groups;
  std::vector<std::string> keys;
  std::vector<int> heights;
  keys.reserve(groups.size());
  heights.reserve(groups.size());
  const SessionCard::Heights parts = SessionCard::heights();
  for (const SessionGroup& group : groups) {
    keys.push_back(group.id);
    heights.push_back(parts.of(group));
  }
  m_cards->reset(keys, heights, [animated](const std::string&) { return LazyColumn::Transition{animated, kCardScale}; },
                 animated);
}
