#pragma once
// The rows of a list of processes: those outside any worktree first, then one titled section per
// worktree. Rows are found again by pid and section headers by their worktree on every refresh.
#include <QWidget>
#include <cstdint>
#include <variant>
#include <vector>

#include "discovery/process.h"
#include "panel/reconcile.h"

class ProcRow;
class StoreBridge;
struct ProcEntry;
class QVBoxLayout;

class ProcRows : public QWidget {
 public:
  ProcRows(StoreBridge& bridge, const std::vector<Proc>& procs, QWidget* parent = nullptr);

  void setProcs(const std::vector<Proc>& procs, bool animated);
  // Reads the store's flags again without a new list.
  void sync();
  ProcRow* row(std::int32_t pid) const;
  bool holdsViewState() const;
  // The height the rows of `procs` take, all folded.
  static int heightOf(const std::vector<Proc>& procs);
  // The widgets in the order they show (rows and section headers).
  std::vector<QWidget*> entries() const { return m_entries; }

 private:
  // A row by its process's pid, or a section header by its worktree, every field counting: two
  // worktrees that differ in any of them get sections of their own.
  using Key = std::variant<std::int32_t, Worktree>;
  static Key keyOf(const ProcEntry& entry);

  StoreBridge& m_bridge;
  QVBoxLayout* m_column;
  KeyedWidgets<Key, QWidget> m_widgets;
  std::vector<QWidget*> m_entries;
};
