#include "common/utf8.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

struct CodePoint {
  char32_t value = 0;
  std::size_t length = 1;  // bytes taken; for an ill-formed part, its maximal valid prefix (>= 1)
  bool valid = false;
};

// Allowed range of the second byte for each lead byte; later bytes are always 0x80-0xBF. These
// ranges exclude overlong forms, surrogates and values above U+10FFFF.
struct Lead {
  std::size_t length;
  unsigned char low, high;
};

Lead leadOf(unsigned char byte) {
  if (byte < 0x80) return {1, 0, 0};
  if (byte >= 0xC2 && byte <= 0xDF) return {2, 0x80, 0xBF};
  if (byte == 0xE0) return {3, 0xA0, 0xBF};
  if (byte == 0xED) return {3, 0x80, 0x9F};
  if (byte >= 0xE1 && byte <= 0xEF) return {3, 0x80, 0xBF};
  if (byte == 0xF0) return {4, 0x90, 0xBF};
  if (byte >= 0xF1 && byte <= 0xF3) return {4, 0x80, 0xBF};
  if (byte == 0xF4) return {4, 0x80, 0x8F};
  return {0, 0, 0};
}

CodePoint decode(std::string_view text, std::size_t at) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char first = byte(at);
  const Lead lead = leadOf(first);
  if (lead.length == 1) return {first, 1, true};
  if (lead.length == 0) return {};
  static constexpr std::array<unsigned char, 5> kLeadBits = {0, 0, 0x1F, 0x0F, 0x07};
  char32_t value = first & kLeadBits[lead.length];
  for (std::size_t i = 1; i < lead.length; ++i) {
    const unsigned char low = i == 1 ? lead.low : 0x80, high = i == 1 ? lead.high : 0xBF;
    if (at + i >= text.size() || byte(at + i) < low || byte(at + i) > high) return {0, i, false};
    value = (value << 6) | (byte(at + i) & 0x3F);
  }
  return {value, lead.length, true};
}

struct Range {
  char32_t first, last;
};

bool inRanges(std::span<const Range> ranges, char32_t value) {
  return std::any_of(ranges.begin(), ranges.end(),
                     [&](const Range& range) { return value >= range.first && value <= range.last; });
}

// Code points that attach to the character before them (the common combining marks, spacing
// marks of the main Indic and Thai scripts, variation selectors, emoji modifiers and tags). An
// approximation of Unicode's grapheme rules that covers the text this program shows.
constexpr std::array<Range, 30> kAttaching = {{
    {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x05BF, 0x05BF}, {0x05C1, 0x05C2},
    {0x05C4, 0x05C5}, {0x05C7, 0x05C7}, {0x0610, 0x061A}, {0x064B, 0x065F}, {0x0670, 0x0670},
    {0x06D6, 0x06DC}, {0x06DF, 0x06E4}, {0x0900, 0x0903}, {0x093A, 0x094F}, {0x0951, 0x0957},
    {0x0962, 0x0963}, {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E}, {0x1AB0, 0x1AFF},
    {0x1DC0, 0x1DFF}, {0x200C, 0x200D}, {0x20D0, 0x20FF}, {0x302A, 0x302F}, {0x3099, 0x309A},
    {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF},
}};

bool attaches(char32_t value) { return inRanges(kAttaching, value); }

bool isRegionalIndicator(char32_t value) { return value >= 0x1F1E6 && value <= 0x1F1FF; }

constexpr char32_t kZeroWidthJoiner = 0x200D;

bool isHorizontalSpace(char32_t value) {
  switch (value) {
    case 0x09: case 0x20: case 0xA0: case 0x1680: case 0x202F: case 0x205F: case 0x3000:
      return true;
    default:
      return value >= 0x2000 && value <= 0x200A;
  }
}

bool isWhitespace(char32_t value) {
  switch (value) {
    case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x85: case 0x2028: case 0x2029:
      return true;
    default:
      return isHorizontalSpace(value);
  }
}

bool isControl(char32_t value) { return value < 0x20 || (value >= 0x7F && value <= 0x9F); }

// The embeddings, overrides and isolates, and the invisible direction marks: each reorders the
// text around it without being seen.
bool isDirectionControl(char32_t value) {
  return (value >= 0x202A && value <= 0x202E) || (value >= 0x2066 && value <= 0x2069) || value == 0x200E ||
         value == 0x200F || value == 0x061C;
}

// What Unicode says a renderer draws as nothing at all (its default-ignorable code points), apart
// from those that change the character before them and so show through it: variation selectors,
// tags, the combining grapheme joiner and the Hangul fillers that make up old syllables. The
// joiners U+200C and U+200D are here too, though a joiner can do visible work (below).
constexpr std::array<Range, 12> kZeroWidth = {{
    {0x00AD, 0x00AD}, {0x17B4, 0x17B5}, {0x180E, 0x180E}, {0x200B, 0x200D}, {0x2060, 0x206F}, {0x3164, 0x3164},
    {0xFEFF, 0xFEFF}, {0xFFA0, 0xFFA0}, {0xFFF0, 0xFFF8}, {0x1BCA0, 0x1BCA3}, {0x1D173, 0x1D17A}, {0xE0000, 0xE001F},
}};

bool isJoiner(char32_t value) { return value == 0x200C || value == kZeroWidthJoiner; }

// Unseen wherever it stands: a direction control, a line or paragraph separator (which a terminal
// does not break at, though other readers of the text do), or a character of no width.
bool isUnseen(char32_t value) {
  return isDirectionControl(value) || value == 0x2028 || value == 0x2029 ||
         (inRanges(kZeroWidth, value) && !isJoiner(value));
}

// A character that shows, outside ASCII: between two of them a joiner does visible work (the
// parts of an emoji sequence, the shapes of Arabic and Indic letters).
bool showsBeyondAscii(const CodePoint& point) {
  return point.valid && point.value >= 0x80 && !isControl(point.value) && !isWhitespace(point.value) &&
         !isUnseen(point.value) && !isJoiner(point.value);
}

// The code point that ends right before byte `end` and starts at `begin` or later; invalid when
// the bytes there are not the end of a whole code point.
CodePoint pointBefore(std::string_view text, std::size_t end, std::size_t begin = 0) {
  if (end <= begin) return {};
  std::size_t start = end - 1;  // step back to the lead byte
  while (start > begin && end - start < 4 && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
  const CodePoint point = decode(text, start);
  return point.valid && start + point.length == end ? point : CodePoint{};
}

CodePoint pointAt(std::string_view text, std::size_t at) { return at < text.size() ? decode(text, at) : CodePoint{}; }

// Whether the code point at byte `at` of text shows nothing where it stands. A joiner beside ASCII,
// white space or another unseen character joins nothing that shows, and only makes two texts
// look alike ("agent-z" and "agent-" U+200D "z").
bool isInvisible(std::string_view text, std::size_t at, const CodePoint& point) {
  if (!point.valid) return false;
  if (!isJoiner(point.value)) return isUnseen(point.value);
  return !showsBeyondAscii(pointBefore(text, at)) || !showsBeyondAscii(pointAt(text, at + point.length));
}

// "<U+202E>": the code point in at least four upper-case hexadecimal digits.
std::string markOf(char32_t value) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string digits;
  for (; value > 0 || digits.size() < 4; value >>= 4) digits.insert(digits.begin(), kHex[value & 15]);
  return "<U+" + digits + ">";
}

// Text without the code points that `trims` holds for at either end.
std::string_view trimmed(std::string_view text, bool (*trims)(char32_t)) {
  std::size_t begin = 0;
  while (begin < text.size()) {
    const CodePoint point = decode(text, begin);
    if (!point.valid || !trims(point.value)) break;
    begin += point.length;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const CodePoint point = pointBefore(text, end, begin);
    if (!point.valid || !trims(point.value)) break;
    end -= point.length;
  }
  return text.substr(begin, end - begin);
}

// Text rewritten one code point at a time: `show(point, piece, at, shown)` appends to `shown` what
// stands for each code point, or for each ill-formed part, whose bytes are `piece` from byte `at`.
template <class Show>
std::string rewritten(std::string_view text, Show show) {
  std::string shown;
  shown.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint point = decode(text, at);
    show(point, text.substr(at, point.length), at, shown);
    at += point.length;
  }
  return shown;
}

// Each byte as \xhh.
void appendByteEscapes(std::string_view bytes, std::string& shown) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char byte : bytes) {
    const auto value = static_cast<unsigned char>(byte);
    shown.append("\\x").push_back(kHex[value >> 4]);
    shown.push_back(kHex[value & 15]);
  }
}

}  // namespace

std::string repairUtf8(std::string_view text) {
  std::string repaired;
  repaired.reserve(text.size());
  std::size_t at = 0, validFrom = 0;
  while (at < text.size()) {
    const CodePoint point = decode(text, at);
    if (!point.valid) {
      repaired.append(text.substr(validFrom, at - validFrom));
      repaired.append(kReplacement);
      validFrom = at + point.length;
    }
    at += point.length;
  }
  repaired.append(text.substr(validFrom));
  return repaired;
}

bool isValidUtf8(std::string_view text) {
  for (std::size_t at = 0; at < text.size();) {
    const CodePoint point = decode(text, at);
    if (!point.valid) return false;
    at += point.length;
  }
  return true;
}

std::size_t characterEnd(std::string_view text, std::size_t start) {
  if (start >= text.size()) return text.size();
  const CodePoint base = decode(text, start);
  std::size_t end = start + base.length;
  if (!base.valid) return end;
  if (base.value == '\r') return end < text.size() && text[end] == '\n' ? end + 1 : end;
  if (isRegionalIndicator(base.value) && end < text.size()) {
    const CodePoint pair = decode(text, end);
    if (pair.valid && isRegionalIndicator(pair.value)) end += pair.length;
  }
  while (end < text.size()) {
    const CodePoint next = decode(text, end);
    if (!next.valid || !attaches(next.value)) break;
    end += next.length;
    // A joiner glues the next code point (and its own marks) into this character.
    if (next.value == kZeroWidthJoiner && end < text.size()) {
      const CodePoint joined = decode(text, end);
      if (!joined.valid) break;
      end += joined.length;
    }
  }
  return end;
}

std::string_view utf8Prefix(std::string_view text, std::size_t characters) {
  std::size_t end = 0;
  for (std::size_t taken = 0; taken < characters && end < text.size(); ++taken) end = characterEnd(text, end);
  return text.substr(0, end);
}

std::string_view trimWhitespace(std::string_view text) { return trimmed(text, isWhitespace); }

std::string_view trimHorizontalSpace(std::string_view text) { return trimmed(text, isHorizontalSpace); }

std::string controlsAsQuestionMarks(std::string_view text) {
  return rewritten(text, [](const CodePoint& point, std::string_view piece, std::size_t, std::string& shown) {
    if (!point.valid)
      shown.append(piece.size(), '?');
    else if (isControl(point.value) || point.value == 0x2028 || point.value == 0x2029)
      shown += '?';
    else
      shown.append(piece);
  });
}

std::string invisiblesAsMarks(std::string_view text) {
  return rewritten(text, [text](const CodePoint& point, std::string_view piece, std::size_t at, std::string& shown) {
    if (isInvisible(text, at, point))
      shown += markOf(point.value);
    else
      shown.append(piece);
  });
}

std::string shownOnOneLine(std::string_view text) {
  return rewritten(text, [text](const CodePoint& point, std::string_view piece, std::size_t at, std::string& shown) {
    if (!point.valid)
      appendByteEscapes(piece, shown);
    else if (isControl(point.value))
      shown += ' ';
    else if (isInvisible(text, at, point))
      shown += markOf(point.value);
    else
      shown.append(piece);
  });
}

std::string escapeControls(std::string_view text) {
  return rewritten(text, [text](const CodePoint& point, std::string_view piece, std::size_t at, std::string& shown) {
    const char first = piece[0];
    if (point.valid && !isControl(point.value) && !isInvisible(text, at, point) && first != '\\') {
      shown.append(piece);
    } else if (first == '\\' || first == '\t' || first == '\n' || first == '\r') {
      shown += '\\';
      shown += first == '\t' ? 't' : first == '\n' ? 'n' : first == '\r' ? 'r' : '\\';
    } else {
      appendByteEscapes(piece, shown);
    }
  });
}
