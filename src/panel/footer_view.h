#pragma once
// The panel's footer: the scan status (or what the last kills freed), "Kill all leftovers" on the
// Leftover tab and "Quit". Killing all leftovers takes two clicks: the first asks the question
// with the count and the memory, the second kills.
#include <QWidget>

class PillButton;
class QTimer;
class StoreBridge;
class TextView;

class FooterView : public QWidget {
 public:
  // showKillAll: the Leftover tab is selected.
  FooterView(StoreBridge& bridge, bool showKillAll, QWidget* parent = nullptr);

  // Switching tabs drops a question that is being asked.
  void setShowKillAll(bool on);
  bool confirming() const { return m_confirming; }

  // What shows, for tests and pictures.
  QString status() const;
  QString question() const;
  PillButton* killAllButton() const { return m_killAll; }
  PillButton* cancelButton() const { return m_cancel; }
  PillButton* killThemButton() const { return m_killThem; }
  PillButton* quitButton() const { return m_quit; }

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void sync(bool animated);
  void showStatus();
  void setConfirming(bool on);
  void killThem();

  StoreBridge& m_bridge;
  bool m_showKillAll;
  bool m_confirming = false;
  TextView* m_status;
  TextView* m_question;
  PillButton* m_killAll;
  PillButton* m_quit;
  PillButton* m_cancel;
  PillButton* m_killThem;
  QTimer* m_ticker;  // keeps "Updated … ago" counting while shown
};
