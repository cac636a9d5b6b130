#pragma once
// What the headers of the two session cards share (a leftover or live group's, an open session's):
// their insets, their title and summary lines, and the divider under them.
#include <QFont>

inline constexpr int kCardHeaderInsetX = 10;
inline constexpr int kCardHeaderInsetY = 8;
inline constexpr int kCardLinesApart = 2;
inline constexpr int kCardDividerHeight = 1;

QFont cardTitleFont();
QFont cardSubtitleFont();
// The two lines one above the other, the title `title` high (it may carry a taller tag).
int cardLinesHeight(int title);
