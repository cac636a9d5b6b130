/*
 * Reads the running executable's path from the /proc/self/exe link and the time since boot from
 * CLOCK_BOOTTIME.
 */
#include "platform/own_process.h"

#include <ctime>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace platform {

std::string ownExecutable() {
  std::error_code error;
  std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
  if (error) return {};
  constexpr std::string_view kDeleted = " (deleted)";
  // The suffix is removed only when something comes before it, so a link that reads as "
  // (deleted)" alone is returned unchanged.
  if (path.size() > kDeleted.size() && path.compare(path.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
    path.resize(path.size() - kDeleted.size());
  return path;
}

std::chrono::nanoseconds sinceBoot() {
  timespec now{};
  ::clock_gettime(CLOCK_BOOTTIME, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

}  // namespace platform
