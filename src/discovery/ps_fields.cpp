// Readers of the text that ps prints: fields of a line, IDs and elapsed times.
#include "discovery/scanner.h"

#include "common/text.h"
#include "common/utf8.h"

#include <limits>

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t'; }

// Saturating a * b + c, so that absurd elapsed times cannot overflow.
std::int64_t mulAdd(std::int64_t a, std::int64_t b, std::int64_t c) {
  std::int64_t product = 0;
  std::int64_t sum = 0;
  // The saturated end is chosen from the signs of a and b alone.
  if (__builtin_mul_overflow(a, b, &product) || __builtin_add_overflow(product, c, &sum))
    return ((a < 0) != (b < 0)) ? std::numeric_limits<std::int64_t>::min()
                                : std::numeric_limits<std::int64_t>::max();
  return sum;
}

}  // namespace

namespace Scanner {

// Splits into n-1 blank-separated words plus one last field holding the trimmed rest with its
// inner blanks, so n=3 on " 12  01:02 sleep 5" gives "12", "01:02", "sleep 5". Absent when the
// line ends before the last field or that field is blank.
std::optional<std::vector<std::string>> fields(std::string_view line, std::size_t n) {
  std::vector<std::string> result;
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    while (at < line.size() && isBlank(line[at])) ++at;
    if (at == line.size()) return std::nullopt;
    std::size_t end = at;
    while (end < line.size() && !isBlank(line[end])) ++end;
    result.emplace_back(line.substr(at, end - at));
    at = end;
  }
  std::string_view rest = trimHorizontalSpace(line.substr(at));
  if (rest.empty()) return std::nullopt;
  result.emplace_back(rest);
  return result;
}

std::optional<std::int32_t> processID(std::string_view text) { return readNumber<std::int32_t>(text); }

// Reads ps elapsed text [[dd-]hh:]mm:ss; "2-03:04:05" gives 2*86400 + 3*3600 + 4*60 + 5 = 183845.
// Unreadable numbers count as 0.
std::int64_t seconds(std::string_view elapsed) {
  std::int64_t days = 0;
  std::string_view rest = elapsed;
  if (std::size_t dash = elapsed.find('-'); dash != std::string_view::npos) {
    days = readNumber<std::int64_t>(elapsed.substr(0, dash)).value_or(0);
    rest = elapsed.substr(dash + 1);
  }
  std::vector<std::int64_t> values;
  while (!rest.empty()) {
    std::size_t colon = rest.find(':');
    std::string_view piece = rest.substr(0, colon);
    // Empty pieces are dropped, so "::5" yields the single value 5.
    if (!piece.empty()) values.push_back(readNumber<std::int64_t>(piece).value_or(0));
    rest = colon == std::string_view::npos ? std::string_view() : rest.substr(colon + 1);
  }
  while (values.size() < 3) values.insert(values.begin(), 0);
  std::int64_t total = mulAdd(days, 86400, 0);
  total = mulAdd(values[0], 3600, total);
  total = mulAdd(values[1], 60, total);
  return mulAdd(values[2], 1, total);
}

}  // namespace Scanner
