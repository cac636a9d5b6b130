/*
 * Lays out the rows of a process list in one vertical column and keeps them in step with each new
 * list. setProcs turns the list into entries with procEntries, lets the keyed reconciler keep,
 * move, make or fade out widgets by pid or by worktree, then pushes each process's current values
 * into its row. sync and holdsViewState walk the shown widgets and skip section headers. heightOf
 * sums the same entries with fixed row and header heights, so it matches the folded layout without
 * building any widget.
 */
#include "panel/proc_rows.h"

#include <QHBoxLayout>
#include <QVBoxLayout>
#include <algorithm>
#include <map>

#include "app/store.h"
#include "bridge/store_bridge.h"
#include "panel/proc_line_geometry.h"
#include "panel/proc_row.h"
#include "panel/proc_row_look.h"
#include "panel/worktree_tag.h"

namespace {

constexpr int kHeaderInsetX = 10;
constexpr int kHeaderInsetTop = 7;
constexpr int kHeaderInsetBottom = 2;

class SectionHeader : public QWidget {
 public:
  SectionHeader(const Worktree& worktree, const std::string& home) {
    auto* row = new QHBoxLayout(this);
    // heightOf adds the same top and bottom insets to the tag height, so changing them changes the
    // header height in both places.
    row->setContentsMargins(kHeaderInsetX, kHeaderInsetTop, kHeaderInsetX, kHeaderInsetBottom);
    row->setSpacing(0);
    tag = new WorktreeTag(worktree, home);
    row->addWidget(tag);
    row->addStretch(1);
  }
  WorktreeTag* tag;
};

}  // namespace

ProcRows::ProcRows(StoreBridge& bridge, const std::vector<Proc>& procs, QWidget* parent)
    : QWidget(parent), m_bridge(bridge) {
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  m_column->setSpacing(0);
  setProcs(procs, false);
}

ProcRows::Key ProcRows::keyOf(const ProcEntry& entry) {
  return entry.header ? Key(*entry.header) : Key(entry.pid);
}

void ProcRows::setProcs(const std::vector<Proc>& procs, bool animated) {
  const std::vector<ProcEntry> entries = procEntries(procs);
  std::map<std::int32_t, const Proc*> byPid;
  // If two processes share a pid, emplace keeps the first; at() below throws std::out_of_range for
  // a pid missing from this map.
  for (const Proc& proc : procs) byPid.emplace(proc.pid, &proc);
  const std::string& home = m_bridge.store().home();

  const auto make = [&](const ProcEntry& entry) -> QWidget* {
    if (entry.header) return new SectionHeader(*entry.header, home);
    return new ProcRow(m_bridge, *byPid.at(entry.pid), this);
  };
  // Kept widgets still show the previous list's values, while new rows got theirs from make;
  // headers need no update because their key is the whole worktree.
  m_entries = m_widgets.reconcile(*m_column, 0, entries, &ProcRows::keyOf, make, animated);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (!entries[i].header) static_cast<ProcRow*>(m_entries[i])->setProc(*byPid.at(entries[i].pid));
}

void ProcRows::sync() {
  // m_entries mixes rows with SectionHeader widgets, so the cast filters out headers, which have
  // no store flags to reread.
  for (QWidget* entry : m_entries)
    if (auto* row = dynamic_cast<ProcRow*>(entry)) row->sync();
}

bool ProcRows::holdsViewState() const {
  return std::any_of(m_entries.begin(), m_entries.end(), [](const QWidget* entry) {
    const auto* row = dynamic_cast<const ProcRow*>(entry);
    return row && row->holdsViewState();
  });
}

int ProcRows::heightOf(const std::vector<Proc>& procs) {
  // For one row outside any worktree and two rows in one worktree, the entries are row, header,
  // row, row, giving 3 × row + (7 + tag height + 2).
  const int row = procLineHeight(), header = kHeaderInsetTop + worktreeTagHeight() + kHeaderInsetBottom;
  int height = 0;
  for (const ProcEntry& entry : procEntries(procs)) height += entry.header ? header : row;
  return height;
}

ProcRow* ProcRows::row(std::int32_t pid) const {
  // The static_cast holds because pid keys only ever map to ProcRow widgets; an unknown pid gives
  // nullptr.
  return static_cast<ProcRow*>(m_widgets.find(pid));
}
