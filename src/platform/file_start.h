#pragma once
// Reading the beginning of a file that may be very large.
#include <cstddef>
#include <optional>
#include <string>

namespace platform {

// At most the first limit bytes of a regular file (symbolic links followed); absent when it is
// missing, unreadable or not a regular file (a FIFO is never waited on). A read error gives "".
std::optional<std::string> readFileStart(const std::string& path, std::size_t limit);

}  // namespace platform
