#pragma once
// Small text pieces the panel's tabs share: the separator of one-line summaries and where a text
// is cut.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Two spaces, a middle dot, two spaces.
inline constexpr std::string_view kSummarySeparator = "  \u00B7  ";

// The parts joined by the summary separator.
std::string joinSummary(const std::vector<std::string>& parts);
// The first `count` characters (code points) of UTF-8 text, all of it when shorter.
std::string firstCharacters(std::string_view text, std::size_t count);
