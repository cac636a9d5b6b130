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

std::optional<platform::Prefetch> ProcessMemo::expected(std::int32_t pid) const {
  std::lock_guard guard(m_lock);
  const auto entry = m_entries.find(pid);
  if (entry == m_entries.end()) return std::nullopt;
  const bool marked = entry->second.marks.claudeCode;
  return platform::Prefetch{marked, !marked};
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

namespace scanning {

std::uint64_t ProcessMemo::listeningGeneration(const std::vector<std::uint64_t>& listening) {
  std::lock_guard guard(m_lock);
  if (m_generation == 0 || listening != m_listening) {
    m_listening = listening;
    ++m_generation;
  }
  return m_generation;
}

std::optional<std::vector<std::uint64_t>> ProcessMemo::recallSockets(std::int32_t pid, std::uint64_t startTicks,
                                                                     std::uint64_t generation) const {
  std::lock_guard guard(m_lock);
  if (generation != m_socketsGeneration) return std::nullopt;
  const auto entry = m_sockets.find(pid);
  if (entry == m_sockets.end() || entry->second.startTicks != startTicks) return std::nullopt;
  return entry->second.inodes;
}

void ProcessMemo::keepSockets(std::vector<Sockets> sockets, std::uint64_t generation) {
  std::unordered_map<std::int32_t, Sockets> entries;
  entries.reserve(sockets.size());
  for (Sockets& held : sockets) entries.emplace(held.pid, std::move(held));
  std::lock_guard guard(m_lock);
  m_sockets.swap(entries);
  m_socketsGeneration = generation;
}

}  // namespace scanning
