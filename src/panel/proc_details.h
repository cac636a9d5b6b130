#pragma once
// The block a process row unfolds: its detail lines and the protect and kill buttons.
#include <QWidget>
#include <string>
#include <vector>

#include "panel/proc_row_look.h"

class DetailLine;
class PillButton;
class QVBoxLayout;

class ProcDetails : public QWidget {
 public:
  explicit ProcDetails(QWidget* parent = nullptr);

  // Lines are found again by their label, so a tick after a copy survives a refresh.
  void present(const std::vector<DetailLook>& lines, const ProtectLook& protect, bool killing);
  std::vector<DetailLine*> lines() const { return m_lines; }
  DetailLine* line(const std::string& label) const;
  PillButton* protectButton() const { return m_protect; }
  PillButton* killButton() const { return m_kill; }

 private:
  QVBoxLayout* m_column;
  std::vector<DetailLine*> m_lines;
  PillButton* m_protect;
  PillButton* m_kill;
};
