#pragma once
// What the environments of the user's processes said, kept from one look to the next so that a
// look reads the environments only of processes that may have run a new program since the last.
// A program's environment is set when it starts: its pid, its start, where its environment lies
// and its page faults (an exec always adds some) tell the same program. Only the marks are kept,
// never the text.
#include "discovery/scan_tables.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace scanning {

class ProcessMemo {
 public:
  // What the environment of the program the row shows said; absent when it may have changed.
  std::optional<Marks> recall(const platform::ProcessRow& row) const;
  // Remembers the marks of one look (each of a row of its table) in place of the last look's: a
  // process that this look did not see is forgotten.
  void keep(const std::vector<Marks>& marks, const platform::ProcessTable& table);

 private:
  struct Entry {
    std::uint64_t startTicks = 0;
    std::uint64_t environmentStart = 0;
    std::uint64_t environmentEnd = 0;
    std::uint64_t faults = 0;
    Marks marks;
  };

  mutable std::mutex m_lock;
  std::unordered_map<std::int32_t, Entry> m_entries;
};

}  // namespace scanning
