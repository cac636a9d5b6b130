#pragma once
// What the user's processes showed at the last look, kept from one look to the next so that a look
// reads again only what may have changed since.
//
// Environments: a program's environment is set when it starts: its pid, its start, where its
// environment lies and its page faults (an exec always adds some) tell the same program. Only the
// marks are kept, never the text.
//
// Listening sockets: a process gets a listening socket by making one, or loses one by closing its
// last copy, and either changes the machine's set of listening sockets. So while that set stands,
// the listening sockets found among a process's descriptors are still its own, and its descriptors
// are followed again only when the process is new, or the set changed, or a process followed for
// the first time holds a socket that it held (a copy handed on, which it may have closed since).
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
  // A guess of what a look will want of the process with that pid, before its row is read: what
  // the last look wanted of the pid (its command line when its environment was marked, else
  // where it writes). None for a pid the last look did not remember.
  std::optional<platform::Prefetch> expected(std::int32_t pid) const;

  // The listening sockets of one process, in the order of its descriptors.
  struct Sockets {
    std::int32_t pid = 0;
    std::uint64_t startTicks = 0;
    std::vector<std::uint64_t> inodes;
  };
  // The number under which the machine's listening sockets (ascending inodes) are known: the same
  // as at the last call while they are the same sockets, a new one once they changed.
  std::uint64_t listeningGeneration(const std::vector<std::uint64_t>& listening);
  // The sockets that the process (pid and start) held when followed under that generation;
  // absent when it was not, or under another.
  std::optional<std::vector<std::uint64_t>> recallSockets(std::int32_t pid, std::uint64_t startTicks,
                                                          std::uint64_t generation) const;
  // Remembers what the processes of one look held, all followed or recalled under that
  // generation, in place of the last look's.
  void keepSockets(std::vector<Sockets> sockets, std::uint64_t generation);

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
  std::vector<std::uint64_t> m_listening;
  std::uint64_t m_generation = 0;
  std::uint64_t m_socketsGeneration = 0;  // under which m_sockets were followed
  std::unordered_map<std::int32_t, Sockets> m_sockets;
};

}  // namespace scanning
