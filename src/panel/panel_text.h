#pragma once
// Small text pieces the panel's tabs share: counts with their hand-made plurals and the
// separator of one-line summaries.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Two spaces, a middle dot, two spaces.
inline constexpr std::string_view kSummarySeparator = "  \u00B7  ";

// "1 process", "2 processes": the count in decimal, the noun, and the ending unless it is 1.
std::string counted(std::int64_t count, std::string_view noun, std::string_view ending = "s");
// The parts joined by the summary separator.
std::string joinSummary(const std::vector<std::string>& parts);
// The first `count` characters (code points) of UTF-8 text, all of it when shorter.
std::string firstCharacters(std::string_view text, std::size_t count);
