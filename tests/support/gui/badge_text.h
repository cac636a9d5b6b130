#pragma once
// How much of the tray picture's badge text reads: the white pixels that lie wholly inside the red
// badge, the strokes of its digits. A digit drawn too small, or shrunk from a larger picture,
// leaves none, only its blurred edges. Needs QtGui only, so the tray's end-to-end tests use it on
// what they grab of the screen.
#include <QColor>
#include <QImage>
#include <QRect>
#include <vector>

// A pixel of the badge's text: white, with nothing but the text and the badge around it.
inline bool badgeTextPixel(const QImage& image, int x, int y) {
  const auto white = [&image](QPoint at) {
    const QColor pixel = image.pixelColor(at);
    return pixel.alpha() > 250 && pixel.red() > 230 && pixel.green() > 230 && pixel.blue() > 230;
  };
  const auto onBadge = [&image](QPoint at) {
    if (!image.rect().contains(at)) return false;
    const QColor pixel = image.pixelColor(at);
    return pixel.alpha() > 250 && pixel.red() > 200;
  };
  bool inside = image.rect().contains(x, y) && white({x, y});
  for (int dx = -1; dx <= 1 && inside; ++dx)
    for (int dy = -1; dy <= 1 && inside; ++dy) inside = onBadge({x + dx, y + dy});
  return inside;
}

inline int badgeTextPixels(const QImage& image) {
  int strokes = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) strokes += badgeTextPixel(image, x, y);
  return strokes;
}

// The glyphs of the badge's text, as far as they read: the groups of its text pixels that touch,
// each as the rectangle it covers. A text that reads gives one for each glyph; a smudge gives
// specks, or glyphs run together.
inline std::vector<QRect> badgeGlyphs(const QImage& image) {
  std::vector<QRect> glyphs;
  std::vector<bool> seen(static_cast<std::size_t>(image.width() * image.height()));
  const auto index = [&image](QPoint at) { return static_cast<std::size_t>(at.y() * image.width() + at.x()); };
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      if (seen[index({x, y})] || !badgeTextPixel(image, x, y)) continue;
      QRect glyph(x, y, 1, 1);
      std::vector<QPoint> open{{x, y}};
      seen[index({x, y})] = true;
      while (!open.empty()) {
        const QPoint at = open.back();
        open.pop_back();
        glyph |= QRect(at, QSize(1, 1));
        for (int dx = -1; dx <= 1; ++dx)
          for (int dy = -1; dy <= 1; ++dy) {
            const QPoint next = at + QPoint(dx, dy);
            if (!image.rect().contains(next) || seen[index(next)] || !badgeTextPixel(image, next.x(), next.y())) continue;
            seen[index(next)] = true;
            open.push_back(next);
          }
      }
      glyphs.push_back(glyph);
    }
  return glyphs;
}
