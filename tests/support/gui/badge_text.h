#pragma once
// How much of the tray picture's badge text reads: the white pixels that lie wholly inside the red
// badge, the strokes of its digits. A digit drawn too small, or shrunk from a larger picture,
// leaves none, only its blurred edges. Needs QtGui only, so the tray's end-to-end tests use it on
// what they grab of the screen.
#include <QColor>
#include <QImage>

inline int badgeTextPixels(const QImage& image) {
  const auto white = [&image](int x, int y) {
    const QColor pixel = image.pixelColor(x, y);
    return pixel.alpha() > 250 && pixel.red() > 230 && pixel.green() > 230 && pixel.blue() > 230;
  };
  const auto onBadge = [&image](int x, int y) {
    if (!image.rect().contains(x, y)) return false;
    const QColor pixel = image.pixelColor(x, y);
    return pixel.alpha() > 250 && pixel.red() > 200;
  };
  int strokes = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      bool inside = white(x, y);
      for (int dx = -1; dx <= 1 && inside; ++dx)
        for (int dy = -1; dy <= 1 && inside; ++dy) inside = onBadge(x + dx, y + dy);
      strokes += inside;
    }
  return strokes;
}
