/*
 * Draws short badge texts of digits and '+' as pixel glyphs, one 1×1 rectangle per lit pixel, into
 * a QPainterPath. badgeDigitsWidth measures a text and rejects any character without a glyph, so a
 * caller can check a text before drawing it.
 */
#include "gui/badge_digits.h"

#include <array>

namespace {

constexpr int kWidth = 3;
constexpr int kGap = 1;

// Each glyph's rows from the top, its left pixel in the highest bit.
struct Glyph {
  char16_t character;
  std::array<unsigned char, kBadgeDigitHeight> rows;
};

constexpr std::array<Glyph, 11> kGlyphs{{
    {u'0', {0b111, 0b101, 0b101, 0b101, 0b111}},
    {u'1', {0b010, 0b110, 0b010, 0b010, 0b111}},
    {u'2', {0b111, 0b001, 0b111, 0b100, 0b111}},
    {u'3', {0b111, 0b001, 0b111, 0b001, 0b111}},
    {u'4', {0b101, 0b101, 0b111, 0b001, 0b001}},
    {u'5', {0b111, 0b100, 0b111, 0b001, 0b111}},
    {u'6', {0b111, 0b100, 0b111, 0b101, 0b111}},
    {u'7', {0b111, 0b001, 0b001, 0b001, 0b001}},
    {u'8', {0b111, 0b101, 0b111, 0b101, 0b111}},
    {u'9', {0b111, 0b101, 0b111, 0b001, 0b111}},
    {u'+', {0b000, 0b010, 0b111, 0b010, 0b000}},
}};

// Linear search over the 11 glyphs by UTF-16 code unit. Any other character gives nullptr.
const Glyph* glyph(QChar character) {
  for (const Glyph& candidate : kGlyphs)
    if (candidate.character == character.unicode()) return &candidate;
  return nullptr;
}

}  // namespace

std::optional<int> badgeDigitsWidth(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  for (const QChar character : text)
    if (!glyph(character)) return std::nullopt;
  // The gap is dropped after the last glyph: "12" gives 2 × (3 + 1) − 1 = 7 pixels.
  return static_cast<int>(text.size()) * (kWidth + kGap) - kGap;
}

QPainterPath badgeDigits(const QString& text, int x, int y) {
  QPainterPath strokes;
  for (const QChar character : text) {
    if (const Glyph* drawn = glyph(character))
      for (int row = 0; row < kBadgeDigitHeight; ++row)
        for (int column = 0; column < kWidth; ++column)
          if (drawn->rows[row] & (1 << (kWidth - 1 - column))) strokes.addRect(x + column, y + row, 1, 1);
    // x advances even past a character without a glyph, which leaves a blank cell.
    x += kWidth + kGap;
  }
  return strokes;
}
