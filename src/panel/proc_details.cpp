/*
 * Holds a process's detail lines above a row with a protect button and a kill button. present
 * reconciles the lines with a new list of looks. A line whose label already exists is updated in
 * place and moved to its new index; a new label gets a new DetailLine; lines whose labels are gone
 * are deleted. Afterwards m_lines matches the given order.
 */
#include "panel/proc_details.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>

#include "controls/pill_button.h"
#include "controls/qt_text.h"
#include "controls/shown_text.h"
#include "panel/detail_line.h"

ProcDetails::ProcDetails(QWidget* parent) : QWidget(parent) {
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(26, 0, 10, 8);
  m_column->setSpacing(6);

  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(0, 2, 0, 0);
  buttons->setSpacing(6);
  m_protect = new PillButton(QString(), {Hue::Secondary, false});
  m_kill = new PillButton(QStringLiteral("Kill"), {Hue::Red, false});
  buttons->addWidget(m_protect);
  buttons->addStretch(1);
  buttons->addWidget(m_kill);
  m_column->addLayout(buttons);
}

DetailLine* ProcDetails::line(const std::string& label) const {
  const auto it = std::find_if(m_lines.begin(), m_lines.end(), [&label](DetailLine* l) { return l->label() == label; });
  return it == m_lines.end() ? nullptr : *it;
}

void ProcDetails::present(const std::vector<DetailLook>& lines, const ProtectLook& protect, bool killing) {
  std::vector<DetailLine*> kept;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const DetailLook& look = lines[i];
    DetailLine* line = this->line(look.label);
    if (line) {
      line->setValue(look.value, look.copyValue);
    } else {
      line = new DetailLine(look.label, look.value, look.copyValue, this);
      // Shown explicitly, since a child widget created after its parent is visible starts hidden.
      line->setVisible(true);
    }
    kept.push_back(line);
    const int at = static_cast<int>(i);
    // Index i in the column is where this line belongs; the button row stays after all the lines.
    if (m_column->itemAt(at)->widget() == line) continue;
    m_column->removeWidget(line);
    m_column->insertWidget(at, line);
  }
  // Lines not kept are deleted, and Qt drops a deleted child widget from its parent's layout.
  for (DetailLine* old : m_lines)
    if (std::find(kept.begin(), kept.end(), old) == kept.end()) delete old;
  m_lines = std::move(kept);

  m_protect->setText(toQString(protect.label));
  setPlainToolTip(*m_protect, toQString(protect.help));
  m_kill->setEnabled(!killing);
}
