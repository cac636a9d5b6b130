#pragma once
// The working folder that a Claude Code transcript records, found without a regular expression so
// that a long line cannot exhaust the stack.
#include <optional>
#include <string>
#include <string_view>

namespace Disk::detail {

// The first "cwd": key directly followed by a complete JSON string literal, decoded (escapes
// resolved, ill-formed UTF-8 replaced). Absent when there is none or the literal does not decode.
std::optional<std::string> transcriptCwd(std::string_view text);

}  // namespace Disk::detail
