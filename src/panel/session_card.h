#pragma once
// The card of one session's processes in one worktree (a leftover group, or a live group on the
// Sessions tab): title, worktree tag, a summary line, "Kill <n>" for the unprotected processes,
// and one row per process found again by pid on every refresh.
#include <QWidget>

#include "controls/card.h"
#include "discovery/session_group.h"
#include "panel/reconcile.h"
#include "panel/session_card_look.h"

class PillButton;
class ProcRow;
class StoreBridge;
class TextView;
class TitleRow;
class WorktreeTag;
class QVBoxLayout;

class SessionCard : public CardFrame {
 public:
  SessionCard(StoreBridge& bridge, const SessionGroup& group, QWidget* parent = nullptr);

  // The same group (same ID) as the store lists it now.
  void setGroup(const SessionGroup& group, bool animated);
  // Reads the store's flags again (protection, processes being killed).
  void sync();
  // A row unfolded or under the pointer.
  bool holdsViewState() const;
  // The heights of the card's parts, which depend on the fonts alone: what a card of a group
  // takes with its rows folded, without making it.
  struct Heights {
    int header = 0;        // without a worktree tag
    int taggedHeader = 0;  // with one
    int row = 0;
    int of(const SessionGroup& group) const;
  };
  static Heights heights();

  const SessionGroup& group() const { return m_group; }
  const SessionCardLook& look() const { return m_look; }
  PillButton* killButton() const { return m_kill; }
  WorktreeTag* tag() const;
  TextView* titleView() const { return m_title; }
  ProcRow* row(std::int32_t pid) const { return m_rows.find(pid); }
  std::vector<ProcRow*> rows() const { return m_order; }

 private:
  void showHeader();

  StoreBridge& m_bridge;
  SessionGroup m_group;
  SessionCardLook m_look;
  TextView* m_title;
  TextView* m_subtitle;
  TitleRow* m_titleRow;
  PillButton* m_kill;
  QVBoxLayout* m_column;
  int m_firstRow = 0;
  KeyedWidgets<std::int32_t, ProcRow> m_rows;
  std::vector<ProcRow*> m_order;
};
