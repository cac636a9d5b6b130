/*
 * Finds markers in raw environment text by plain scanning. firstValue tries each occurrence of a
 * key in turn, skips one that follows a word character, and takes the run of accepted characters
 * after it. It moves on to the next occurrence when that run is empty.
 */
#include "discovery/environment_markers.h"

namespace {

bool isWordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}
bool isBlank(char c) { return c == '\0' || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The value after the first occurrence of key that starts a word and whose value is not empty,
// the value running while accept holds.
template <class Accept>
std::optional<std::string_view> firstValue(std::string_view text, std::string_view key, Accept accept) {
  for (std::size_t at = text.find(key); at != std::string_view::npos; at = text.find(key, at + 1)) {
    // "XCLAUDE_PID=5" is skipped, but a match at the very start or after a NUL or blank counts.
    if (at > 0 && isWordCharacter(text[at - 1])) continue;
    std::size_t start = at + key.size();
    std::size_t end = start;
    while (end < text.size() && accept(text[end])) ++end;
    // An empty value does not end the search: "CLAUDE_PID=\0CLAUDE_PID=42" yields "42".
    if (end > start) return text.substr(start, end - start);
  }
  return std::nullopt;
}

}  // namespace

namespace markers {

bool hasClaudeCode(std::string_view environment) {
  return environment.find("CLAUDECODE=1") != std::string_view::npos;
}

std::optional<std::string> sessionID(std::string_view environment) {
  auto value = firstValue(environment, "CLAUDE_CODE_SESSION_ID=", [](char c) { return !isBlank(c); });
  if (!value) return std::nullopt;
  return std::string(*value);
}

// The result views into environment, so that text must outlive it.
std::optional<std::string_view> claudePid(std::string_view environment) {
  return firstValue(environment, "CLAUDE_PID=", isDigit);
}

}  // namespace markers
