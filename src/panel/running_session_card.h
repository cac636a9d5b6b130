#pragma once
// The card of one open session: a status dot, its title and summary line, and "Kill" (which asks
// first unless the session is idle), then the rows of its background processes.
#include <QWidget>

#include "controls/card.h"
#include "discovery/running_session.h"
#include "panel/sessions_look.h"

class Dot;
class PillButton;
class ProcRows;
class Spinner;
class StoreBridge;
class TextView;
class QVBoxLayout;

class RunningSessionCard : public CardFrame {
 public:
  RunningSessionCard(StoreBridge& bridge, const RunningSession& session, QWidget* parent = nullptr);

  // The same session (same pid) as the store lists it now.
  void setSession(const RunningSession& session, bool animated);

  bool confirming() const { return m_confirming; }
  // Asking, or a row unfolded or under the pointer.
  bool holdsViewState() const;
  // The height the card of `session` takes with its rows folded, not asking.
  static int heightOf(const RunningSession& session);
  PillButton* killButton() const { return m_kill; }
  PillButton* cancelButton() const { return m_cancel; }
  PillButton* endButton() const { return m_end; }
  Spinner* spinner() const { return m_spinner; }

 private:
  void sync(bool animated);
  void kill();
  void end();
  void setConfirming(bool confirming);
  void showControls();

  StoreBridge& m_bridge;
  RunningSession m_session;
  RunningCardLook m_look;
  bool m_confirming = false;
  bool m_killing = false;
  QWidget* m_header;
  Dot* m_dot;
  TextView* m_title;
  TextView* m_subtitle;
  PillButton* m_kill;
  PillButton* m_cancel;
  PillButton* m_end;
  Spinner* m_spinner;
  QWidget* m_divider;
  ProcRows* m_rows;
};
