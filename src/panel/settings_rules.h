#pragma once
// What the Settings tab does with what the user picks and types, apart from the widgets.
#include <QString>
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct IntervalChoice {
  const char* label;
  std::int64_t seconds;
};

inline constexpr std::array<IntervalChoice, 4> kIntervalChoices{
    {{"10 s", 10}, {"30 s", 30}, {"1 min", 60}, {"5 min", 300}}};

// The position of the choice for an interval; absent for an interval none of them offers.
std::optional<std::size_t> intervalChoice(std::int64_t seconds);

// The typed text without tabs and spaces (any Unicode space) at either end; line breaks stay.
QString trimmedPattern(const QString& typed);

struct PatternAdd {
  std::optional<std::vector<std::string>> patterns;  // the list to store; absent: store nothing
  bool clearsField = false;
};

// Adding what was typed: nothing for a blank entry (the field keeps its text); a pattern already
// listed exactly (case counts) is not added again, but the field empties all the same.
PatternAdd addPattern(const std::vector<std::string>& patterns, const QString& typed);

// The list without any entry equal to `pattern`, the rest in their order.
std::vector<std::string> withoutPattern(std::vector<std::string> patterns, const std::string& pattern);
