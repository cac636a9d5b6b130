#pragma once
// Numbers, counts of things and blanks in text, the way the program writes and reads them
// everywhere: ASCII digits, never the user's locale.
#include <charconv>
#include <concepts>
#include <optional>
#include <string>
#include <string_view>

// The integer in decimal digits, with "-" in front when negative.
template <std::integral Number>
std::string decimal(Number value) {
  char digits[24];
  return std::string(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// "1 protected process is", "2 protected processes are": the count in decimal, a space, and the
// singular when the count is 1, the plural otherwise.
template <std::integral Count>
std::string counted(Count count, std::string_view singular, std::string_view plural) {
  return decimal(count).append(" ").append(count == 1 ? singular : plural);
}

// "1 closed session", "2 closed sessions": the plural made by adding "s".
template <std::integral Count>
std::string counted(Count count, std::string_view noun) {
  std::string text = counted(count, noun, noun);
  if (count != 1) text.push_back('s');
  return text;
}

// The whole text as one number of the given type, with at most one "+" or "-" in front (a "-"
// only where the type has negative values). A floating-point number may have a fraction and an
// exponent, or read "inf" or "nan". Absent for anything else, blanks included, and for a value
// out of the type's range.
template <class Number>
  requires std::integral<Number> || std::floating_point<Number>
std::optional<Number> readNumber(std::string_view text) {
  const bool plus = text.starts_with('+');
  if (plus) text.remove_prefix(1);
  if (text.empty() || text.front() == '+' || (plus && text.front() == '-')) return std::nullopt;
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end) return std::nullopt;
  return value;
}

// Text without any of the given ASCII characters at either end. (utf8.h trims Unicode's blanks.)
std::string_view trimmed(std::string_view text, std::string_view characters);
