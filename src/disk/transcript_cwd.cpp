#include "disk/transcript_cwd.h"

#include "common/json.h"
#include "common/utf8.h"

namespace Disk::detail {

namespace {

constexpr std::string_view kKey = "\"cwd\":\"";

// An escaped character may not be a line terminator (LF, CR, U+2028, U+2029).
bool startsLineTerminator(std::string_view text) {
  if (!text.empty() && (text[0] == '\n' || text[0] == '\r')) return true;
  return text.size() >= 3 && text[0] == '\xE2' && text[1] == '\x80' && (text[2] == '\xA8' || text[2] == '\xA9');
}

// Length of the string literal that opens at text[0], quotes included; absent when it does not close.
std::optional<std::size_t> literalLength(std::string_view text) {
  for (std::size_t i = 1; i < text.size();) {
    if (text[i] == '"') return i + 1;
    if (text[i] != '\\') {
      ++i;
      continue;
    }
    if (i + 1 >= text.size() || startsLineTerminator(text.substr(i + 1))) return std::nullopt;
    i += 2;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> transcriptCwd(std::string_view text) {
  for (std::size_t at = text.find(kKey); at != std::string_view::npos; at = text.find(kKey, at + 1)) {
    std::string_view rest = text.substr(at + kKey.size() - 1);
    auto length = literalLength(rest);
    if (!length) continue;
    auto decoded = json::parse(repairUtf8(rest.substr(0, *length)));
    if (!decoded || !decoded->is_string()) return std::nullopt;
    return decoded->get<std::string>();
  }
  return std::nullopt;
}

}  // namespace Disk::detail
