/*
 * Renders byte counts, ages and minute limits as short ASCII text, each in the largest unit that
 * fits; to_chars keeps the decimal mark locale-free.
 */
#include "common/format.h"

#include <charconv>

namespace {

std::string fixed(double value, int decimals) {
  char buffer[64];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  // A value too long for the buffer shows as "?".
  return ec == std::errc() ? std::string(buffer, end) : std::string("?");
}

}  // namespace

std::string formatBytes(std::uint64_t bytes) {
  // Binary units: 1536 MiB gives "1.5 GB", and 5,000,000 bytes (4.77 MiB, rounded) gives "5 MB".
  double megabytes = static_cast<double>(bytes) / 1048576.0;
  if (megabytes >= 1024) return fixed(megabytes / 1024, 1) + " GB";
  if (megabytes >= 1) return fixed(megabytes, 0) + " MB";
  return bytes == 0 ? "\u2013" : "<1 MB";
}

std::string humanAge(std::int64_t seconds) {
  // Truncates to one unit: 5400 seconds gives "1h".
  if (seconds >= 86400) return std::to_string(seconds / 86400) + "d";
  if (seconds >= 3600) return std::to_string(seconds / 3600) + "h";
  if (seconds >= 60) return std::to_string(seconds / 60) + "m";
  return std::to_string(seconds) + "s";
}

std::string formatLimit(std::int64_t minutes) {
  if (minutes > -60 && minutes < 60) return std::to_string(minutes) + " min";
  // 90 minutes gives "1 h 30 min"; 120 gives "2 h".
  std::int64_t hours = minutes / 60, rest = minutes % 60;
  if (rest == 0) return std::to_string(hours) + " h";
  return std::to_string(hours) + " h " + std::to_string(rest) + " min";
}
