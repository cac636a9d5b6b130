#pragma once
// The Leftover tab's content: one card per group in a scroll area, made as the cards come into
// view and found again by group ID on every refresh, or the empty page when there are none.
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "discovery/session_group.h"
#include "panel/lazy_column.h"

class CleanView;
class ScrollColumn;
class SessionCard;
class Store;
class StoreBridge;
class QGridLayout;

class SessionList : public QWidget {
 public:
  // Which of the store's lists the cards show.
  using Groups = std::function<const std::vector<SessionGroup>&(const Store&)>;

  SessionList(StoreBridge& bridge, Groups groups, bool celebrates, std::string emptyTitle, std::string emptyDetail,
              QWidget* parent = nullptr);
  ~SessionList() override;

  void sync(bool animated);
  // The card of a group, when it is made: only those in view and near it are.
  SessionCard* card(const std::string& groupID) const;
  // The cards made, in order.
  std::vector<SessionCard*> cards() const;
  CleanView* cleanView() const { return m_clean; }
  ScrollColumn* scrollColumn() const { return m_scroll; }

 private:
  void showEmpty(bool animated);
  void showCards(const std::vector<SessionGroup>& groups, bool animated);
  void makeColumn();

  StoreBridge& m_bridge;
  Groups m_groups;
  bool m_celebrates;
  std::string m_emptyTitle, m_emptyDetail;
  QGridLayout* m_stack;
  CleanView* m_clean = nullptr;
  ScrollColumn* m_scroll = nullptr;
  std::unique_ptr<LazyCards<std::string>> m_cards;  // goes before m_scroll
  std::vector<SessionGroup> m_shown;          // the groups the cards stand for, in order
};
