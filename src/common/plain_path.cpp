/*
 * Checks each component in turn; an empty one fails, so "//" and a trailing "/" are rejected.
 */
#include "common/plain_path.h"

bool isPlainComponent(std::string_view name) {
  // Built with an explicit length so that the NUL is in the set.
  constexpr std::string_view kForbidden("/\0", 2);
  return !name.empty() && name != "." && name != ".." && name.find_first_of(kForbidden) == std::string_view::npos;
}

bool isPlainAbsolute(std::string_view path) {
  if (path.empty() || path.front() != '/') return false;
  path.remove_prefix(1);
  for (;;) {
    std::size_t end = path.find('/');
    if (!isPlainComponent(path.substr(0, end))) return false;
    if (end == std::string_view::npos) return true;
    path.remove_prefix(end + 1);
  }
}
