// "--list-after": how long to wait before listing, read like C's strtod in the C locale, and the
// wait itself, which no operand can turn into an undefined duration conversion.
#include "app/cli_words.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

namespace {

constexpr double kDefaultWait = 10.0;
constexpr double kLongestStep = 3600.0;

// from_chars leaves an out-of-range value unset where strtod gives infinity or zero; tell which
// from the text, so that "1e999" is a very long wait and "1e-999" none.
double outOfRange(std::string_view text, bool hex) {
  const std::size_t mark = text.find_first_of(hex ? "pP" : "eE");
  if (mark != std::string_view::npos)
    return mark + 1 < text.size() && text[mark + 1] == '-' ? 0.0 : std::numeric_limits<double>::infinity();
  const std::string_view whole = text.substr(0, text.find('.'));
  const bool zero = whole.find_first_not_of('0') == std::string_view::npos;
  return zero ? 0.0 : std::numeric_limits<double>::infinity();
}

// The whole text as one number: an optional sign, then decimal or "0x" hexadecimal digits with an
// optional exponent, or "inf", "infinity", "nan"; absent on anything else, blanks included.
std::optional<double> number(std::string_view text) {
  const bool negative = text.starts_with('-');
  if (text.starts_with('-') || text.starts_with('+')) text.remove_prefix(1);
  const bool hex = text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X');
  if (hex) text.remove_prefix(2);
  if (text.empty() || text[0] == '-' || text[0] == '+') return std::nullopt;
  // from_chars would read "inf" and "nan" after "0x"; strtod reads only the "0" and stops.
  if (hex && (text[0] == 'i' || text[0] == 'I' || text[0] == 'n' || text[0] == 'N')) return std::nullopt;
  double value = 0;
  const auto format = hex ? std::chars_format::hex : std::chars_format::general;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, format);
  if (end != text.data() + text.size()) return std::nullopt;
  if (error == std::errc::result_out_of_range) value = outOfRange(text, hex);
  else if (error != std::errc()) return std::nullopt;
  return negative ? -value : value;
}

}  // namespace

namespace CLI::detail {

double waitSeconds(const std::vector<std::string>& arguments) {
  const std::optional<std::string> operand = soleOperand(arguments);
  if (!operand) return kDefaultWait;
  return number(*operand).value_or(kDefaultWait);
}

void wait(double seconds, const std::function<void(double)>& sleep) {
  // Written so that NaN fails the test too; an infinite or huge wait goes on in bounded steps.
  for (double left = seconds; left > 0;) {
    const double step = std::min(left, kLongestStep);
    sleep(step);
    left -= step;
  }
}

}  // namespace CLI::detail
