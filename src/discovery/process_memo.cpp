#include "discovery/process_memo.h"

#include <algorithm>

namespace scanning {

std::optional<Marks> ProcessMemo::recall(const platform::ProcessRow& row) const {
  if (row.environmentStart == 0) return std::nullopt;
  std::lock_guard guard(m_lock);
  const auto entry = m_entries.find(row.pid);
  if (entry == m_entries.end()) return std::nullopt;
  const Entry& seen = entry->second;
  if (seen.startTicks != row.startTicks || seen.environmentStart != row.environmentStart ||
      seen.environmentEnd != row.environmentEnd || seen.faults != row.faults)
    return std::nullopt;
  return seen.marks;
}

void ProcessMemo::keep(const std::vector<Marks>& marks, const platform::ProcessTable& table) {
  std::unordered_map<std::int32_t, Entry> entries;
  entries.reserve(marks.size());
  const auto byPid = [](const platform::ProcessRow& row, std::int32_t pid) { return row.pid < pid; };
  for (const Marks& mark : marks) {
    const auto row = std::lower_bound(table.rows.begin(), table.rows.end(), mark.pid, byPid);
    // Where the kernel does not show the place, the process may not be inspected: nothing to keep.
    if (row == table.rows.end() || row->pid != mark.pid || row->environmentStart == 0) continue;
    // The row was read before the environment: a program started in between moved its faults.
    entries.emplace(mark.pid, Entry{row->startTicks, row->environmentStart, row->environmentEnd, row->faults, mark});
  }
  std::lock_guard guard(m_lock);
  m_entries.swap(entries);
}

}  // namespace scanning
