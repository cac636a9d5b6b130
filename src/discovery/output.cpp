#include "discovery/output.h"

#include <array>

namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Eight hex digits, then "-" and 27 characters that are hex digits or "-".
bool looksLikeSessionID(std::string_view text) {
  if (text.size() != 36 || text[8] != '-') return false;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (i != 8 && !isHex(text[i]) && !(i > 8 && text[i] == '-')) return false;
  return true;
}

bool isScratchFolder(std::string_view name) {
  constexpr std::string_view kPrefix = "claude-";
  if (!name.starts_with(kPrefix) || name.size() == kPrefix.size()) return false;
  for (char c : name.substr(kPrefix.size()))
    if (c < '0' || c > '9') return false;
  return true;
}

// Splits off the last component of path (text after its last "/"); false when there is no "/".
bool popComponent(std::string_view& path, std::string_view& component) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return false;
  component = path.substr(slash + 1);
  path = path.substr(0, slash);
  return true;
}

}  // namespace

namespace Output {

std::optional<std::string> sessionInPath(std::string_view path) {
  // From the end: <file>, "tasks", <session>, <project>, "claude-<digits>", each after a "/".
  std::array<std::string_view, 5> parts;
  for (std::string_view& part : parts)
    if (!popComponent(path, part)) return std::nullopt;
  auto& [file, tasks, session, project, scratch] = parts;
  if (file.empty() || tasks != "tasks" || project.empty() || !looksLikeSessionID(session) ||
      !isScratchFolder(scratch))
    return std::nullopt;
  return std::string(session);
}

std::optional<std::string> session(std::int32_t pid, const FdPath& fdPath) {
  for (int fd : {1, 2})
    if (auto found = sessionInPath(fdPath(pid, fd))) return found;
  return std::nullopt;
}

}  // namespace Output

