/*
 * String helpers for joining summary parts with the shared separator and for cutting UTF-8 text by
 * code point rather than by byte.
 */
#include "panel/panel_text.h"

std::string joinSummary(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) {
    if (!text.empty()) text.append(kSummarySeparator);
    text.append(part);
  }
  return text;
}

std::string firstCharacters(std::string_view text, std::size_t count) {
  std::size_t at = 0;
  // Each step moves past one lead byte and then past any 10xxxxxx continuation bytes. For "héllo"
  // with count 2, at ends at 3, after the two bytes of é.
  for (std::size_t taken = 0; at < text.size() && taken < count; ++taken) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  return std::string(text.substr(0, at));
}
