#pragma once
// The Sessions tab: the idle card (automatic ending, the idle limit as chips or a custom stepper,
// the last automatic ending), then the open sessions under a summary with "Kill idle", and the
// other live groups; or, with neither, a short empty state (which, until a look has succeeded,
// says that tavlin could not look).
#include <QWidget>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "discovery/running_session.h"
#include "discovery/session_group.h"
#include "panel/lazy_column.h"

class Chip;
class PillButton;
class QLabel;
class RunningSessionCard;
class ScrollColumn;
class SessionCard;
class Stepper;
class StoreBridge;
class TextView;
class ToggleSwitch;
class QVBoxLayout;

class SessionsView : public QWidget {
 public:
  explicit SessionsView(StoreBridge& bridge, QWidget* parent = nullptr);
  ~SessionsView() override;

  void sync(bool animated);

  bool confirming() const { return m_confirming; }
  bool customizing() const { return m_customizing; }
  ToggleSwitch* endsSwitch() const { return m_switch; }
  std::vector<Chip*> chips() const { return m_chips; }  // the presets, then "Custom"
  QWidget* customRow() const { return m_customRow; }
  TextView* customValue() const { return m_customValue; }
  Stepper* stepper() const { return m_stepper; }
  TextView* idleDetail() const { return m_idleDetail; }
  TextView* autoEndLine() const { return m_autoEnd; }
  QWidget* emptyState() const { return m_empty; }
  TextView* emptyTitle() const { return m_emptyTitle; }
  TextView* emptyDetail() const { return m_emptyDetail; }
  QWidget* summaryRow() const { return m_summaryRow; }
  TextView* summaryText() const { return m_summary; }
  PillButton* killIdleButton() const { return m_killIdle; }
  PillButton* cancelButton() const { return m_cancel; }
  PillButton* confirmButton() const { return m_confirm; }
  // The cards, when they are made: only those in view and near it are.
  RunningSessionCard* runningCard(std::int32_t pid) const;
  SessionCard* liveCard(const std::string& id) const;
  ScrollColumn* scrollColumn() const { return m_scroll; }

 private:
  QWidget* makeIdleCard();
  QWidget* makeChipRow();
  QWidget* makeCustomRow();
  QWidget* makeEmptyState();
  QWidget* makeList();
  LazyColumn::Hooks cardHooks();
  QWidget* makeSummaryRow();
  void syncIdleCard();
  void syncSummary();
  // `listTurns`: the list comes in place of the empty state, or goes.
  void syncLists(bool animated, bool listTurns);
  void syncEmptyState();
  // The empty state or the list, one fading out in its place while the other comes in.
  void showEmptyState(bool empty, bool animated);
  void choosePreset(std::int64_t minutes);
  void chooseCustom();
  void step(int direction);
  void setConfirming(bool confirming);
  void killIdle();

  StoreBridge& m_bridge;
  bool m_confirming = false;
  bool m_customizing = false;

  ToggleSwitch* m_switch = nullptr;
  TextView* m_idleDetail = nullptr;
  std::vector<Chip*> m_chips;
  QWidget* m_customRow = nullptr;
  TextView* m_customValue = nullptr;
  Stepper* m_stepper = nullptr;
  TextView* m_autoEnd = nullptr;
  QWidget* m_empty = nullptr;
  TextView* m_emptyTitle = nullptr;
  TextView* m_emptyDetail = nullptr;
  QWidget* m_summaryRow = nullptr;
  TextView* m_summary = nullptr;
  TextView* m_question = nullptr;
  PillButton* m_killIdle = nullptr;
  PillButton* m_cancel = nullptr;
  PillButton* m_confirm = nullptr;
  std::optional<bool> m_showsEmpty;  // unset until the first sync
  QWidget* m_listBox = nullptr;  // the summary row over the cards
  ScrollColumn* m_scroll = nullptr;
  // An open session's card by its pid, then a live group's by its ID.
  using CardKey = std::variant<std::int32_t, std::string>;
  std::unique_ptr<LazyCards<CardKey>> m_cards;  // goes before m_scroll
  std::vector<RunningSession> m_sessions;  // what the cards stand for, in order
  std::vector<SessionGroup> m_live;
};
