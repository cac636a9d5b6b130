#pragma once
// What the user's processes showed when a look first read them, kept for the next look so that a
// look reads the environments and output targets only of processes new since the last. Both are
// set before a program starts: its pid, its start and where its environment lies (a new program
// gets a new place) tell the same program. Of an environment only the marks are kept, never the
// text.
#include "discovery/scan_tables.h"

#include <array>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace scanning {

class ProcessMemo {
 public:
  struct Seen {
    Marks marks;
    std::optional<std::array<std::string, 2>> outputs;  // where read
  };

  // What was seen of the program the row shows; absent when it is new.
  std::optional<Seen> recall(const platform::ProcessRow& row) const;
  // Remembers one look (the marks, each of a row of its table, and the rows' outputs) in place of
  // the last look: a process that this look did not see is forgotten.
  void keep(const std::vector<Marks>& marks, const platform::ProcessTable& table);

 private:
  struct Entry {
    std::uint64_t startTicks = 0;
    std::uint64_t environmentStart = 0;
    std::uint64_t environmentEnd = 0;
    Seen seen;
  };

  mutable std::mutex m_lock;
  std::unordered_map<std::int32_t, Entry> m_entries;
};

}  // namespace scanning
