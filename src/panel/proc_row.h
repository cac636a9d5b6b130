#pragma once
// One process on one line: age, listening ports, command, memory and a kill, lock or progress
// mark. A click on the line unfolds its details, as do Space and Return on the focused line. The
// row holds only view state (hover, focus, unfolded); the card that holds it hands it the process
// again on every refresh.
#include <QWidget>

#include "discovery/process.h"
#include "panel/proc_row_look.h"

class ProcDetails;
class Spinner;
class StoreBridge;
class SymbolButton;

class ProcRow : public QWidget {
 public:
  ProcRow(StoreBridge& bridge, const Proc& proc, QWidget* parent = nullptr);

  // The same process as the store lists it now; the protected and killing flags are read again.
  void setProc(const Proc& proc);
  void sync();

  const Proc& proc() const { return m_proc; }
  const ProcLine& line() const { return m_line; }
  bool hovering() const { return m_hovering; }
  bool expanded() const { return m_expanded; }
  // Unfolded or under the pointer: what a list must not lose by deleting the row.
  bool holdsViewState() const { return m_expanded || m_hovering; }
  // What a click on the line does.
  void toggleExpanded();
  void setHovering(bool hovering);

  SymbolButton* killMark() const { return m_killMark; }
  Spinner* spinner() const { return m_spinner; }
  ProcDetails* details() const { return m_details; }
  QWidget* lineView() const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  class LineView;
  void showState();
  void showDetails();

  StoreBridge& m_bridge;
  Proc m_proc;
  ProcLine m_line;
  bool m_protected = false;
  bool m_killing = false;
  bool m_hovering = false;
  bool m_focused = false;  // the line or its kill mark has the focus
  bool m_expanded = false;
  LineView* m_lineView;
  SymbolButton* m_killMark;
  Spinner* m_spinner;
  ProcDetails* m_details = nullptr;
};
