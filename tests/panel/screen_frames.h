#pragma once
// What a page puts on screen, not what its widgets were told: the page shown as a window and its
// backing store read back after the pending layouts and repaints, the way the panel reaches the
// display. A fade that Qt's repaint skips shows here and nowhere else.
#include <QImage>
#include <QRect>

class QWidget;

// Shows `page` as a 480 × `height` window and returns what it shows.
QImage showOnScreen(QWidget& page, int height = 440);
// What the shown window shows now.
QImage onScreen(QWidget& page);

// How much of what `present` has over `absent` in `area` shows in `frame`: 0 for none of it, 1 for
// all of it; a fade to opacity a shows about a (and a scale s about a·s², its area shrinking).
double presence(const QImage& frame, const QImage& absent, const QImage& present, const QRect& area);
// The box within `area` of the pixels where `frame` differs from `absent`: where the drawing reaches.
QRect drawnBounds(const QImage& frame, const QImage& absent, const QRect& area);
