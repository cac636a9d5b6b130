/*
 * Counts the processors the affinity mask allows, falling back to the online count, and never
 * answers below 1.
 */
#include "platform/cores.h"

#include <sched.h>

#include <thread>

namespace platform {

unsigned usableCores() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  unsigned online = std::thread::hardware_concurrency();
  return online > 0 ? online : 1;
}

}  // namespace platform
