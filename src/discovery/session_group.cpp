/*
 * Totals over groups: the number of processes they hold and the sum of those processes' memory.
 */
#include "discovery/session_group.h"

std::size_t processCount(const std::vector<SessionGroup>& groups) {
  std::size_t count = 0;
  for (const SessionGroup& group : groups) count += group.procs.size();
  return count;
}

std::uint64_t processMemory(const std::vector<SessionGroup>& groups) {
  std::uint64_t bytes = 0;
  for (const SessionGroup& group : groups)
    for (const Proc& proc : group.procs) bytes += proc.memory;
  return bytes;
}
