/*
 * Reads path text one code point at a time. A letter ends the previous command and starts a new
 * one, a space or comma ends the current number, and anything else is added to the pending number.
 * A command is applied only with its exact count of numbers, so unknown letters, wrong counts and
 * unreadable numbers are dropped rather than causing a failure.
 */
#include "controls/svg_path.h"

#include <QChar>
#include <QString>
#include <charconv>
#include <optional>
#include <string>
#include <vector>

#include "controls/qt_text.h"

namespace {

struct Reader {
  QPainterPath path;
  char32_t command = U' ';
  std::vector<double> numbers;
  std::string pending;  // UTF-8 text of the number being read

  void endNumber() {
    if (auto value = readNumber(pending)) numbers.push_back(*value);
    pending.clear();
  }

  void endCommand() {
    endNumber();
    const auto& n = numbers;
    // Each command takes exactly one set of coordinates, so for example "M1 2 3 4" drops the whole
    // move.
    if (command == U'M' && n.size() == 2) path.moveTo(n[0], n[1]);
    else if (command == U'L' && n.size() == 2) path.lineTo(n[0], n[1]);
    else if (command == U'C' && n.size() == 6) path.cubicTo(n[0], n[1], n[2], n[3], n[4], n[5]);
    else if (command == U'Z') path.closeSubpath();
    numbers.clear();
  }

  // The whole text must be one decimal number; a leading "+" is allowed as in strtod.
  static std::optional<double> readNumber(std::string_view text) {
    // from_chars rejects a leading '+', so one is stripped here; "++1" and "+-1" keep theirs and
    // are then rejected.
    if (text.size() > 1 && text[0] == '+' && text[1] != '-' && text[1] != '+') text.remove_prefix(1);
    if (text.empty()) return std::nullopt;
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must be used up, so a string such as "1.5.2" is rejected rather than read as
    // 1.5.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
  }
};

}  // namespace

QPainterPath svgPath(std::string_view text) {
  Reader reader;
  const QString unicode = toQString(text);
  for (const char32_t c : unicode.toUcs4()) {
    if (QChar::isLetter(c)) {
      // The very first letter closes the initial blank command, which matches nothing, so any
      // numbers before it are discarded.
      reader.endCommand();
      reader.command = c;
    } else if (c == U' ' || c == U',') {
      reader.endNumber();
    } else {
      reader.pending += QString::fromUcs4(&c, 1).toStdString();
    }
  }
  // The last command has no letter after it to close it, so it is closed here.
  reader.endCommand();
  return reader.path;
}
