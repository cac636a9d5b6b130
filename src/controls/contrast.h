#pragma once
// How well one colour reads on another, as the web's accessibility guidelines measure it: the
// ratio of their relative luminances, each plus 0.05, from 1 (the same) to 21 (black on white).
#include <QColor>
#include <QPalette>

// Body text needs at least this much against what is behind it.
inline constexpr double kReadableContrast = 4.5;
// What a chosen text colour aims at: antialiased glyphs, thin ones most, never quite reach it.
inline constexpr double kChosenContrast = 5;

// Both colours as seen: alpha is ignored, so composite first.
double contrastRatio(const QColor& a, const QColor& b);
// `front` drawn over the opaque `back`, opaque.
QColor composited(const QColor& front, const QColor& back);
// The palette's placeholder colour where it reads on the palette's base (kChosenContrast); else the
// nearest colour on the way from it to the text colour that does (the text itself at worst). A
// desktop's dark palette may leave the placeholder at the light default, black at half strength,
// which all but vanishes on a dark field.
QColor readablePlaceholder(const QPalette& palette);
