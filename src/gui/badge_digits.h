#pragma once
// Digits drawn on the pixel grid, for a badge too small for a text of the font: at 16 pixels
// "99+" in the font shrinks to a smudge, where these stay three glyphs of 5 pixels each.
#include <QPainterPath>
#include <QString>
#include <optional>

constexpr int kBadgeDigitHeight = 5;

// The width in pixels of the text in these digits; absent when it holds a character they lack.
std::optional<int> badgeDigitsWidth(const QString& text);
// The text's strokes as whole pixels, its top left corner at (x, y).
QPainterPath badgeDigits(const QString& text, int x, int y);
