/*
 * Measures contrast as the ratio of relative luminances and uses it to choose a placeholder colour
 * that reads. readablePlaceholder composites the base over white and the placeholder over that
 * base. It keeps the palette's placeholder if that passes, else blends towards the text colour in
 * twentieths.
 */
#include "controls/contrast.h"

#include <cmath>
#include <utility>

#include "controls/theme.h"

namespace {

// The sRGB decoding curve. For example, a channel of 0.5 becomes (0.555 / 1.055)^2.4 ≈ 0.214.
double linear(float channel) {
  return channel <= 0.04045f ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
}

double luminance(const QColor& colour) {
  const QColor rgb = colour.toRgb();
  return 0.2126 * linear(rgb.redF()) + 0.7152 * linear(rgb.greenF()) + 0.0722 * linear(rgb.blueF());
}

constexpr int kSteps = 20;

}  // namespace

double contrastRatio(const QColor& a, const QColor& b) {
  double lighter = luminance(a), darker = luminance(b);
  if (lighter < darker) std::swap(lighter, darker);
  // The swap keeps the ratio at 1 or more whatever the argument order: black against white gives
  // 1.05 / 0.05 = 21.
  return (lighter + 0.05) / (darker + 0.05);
}

QColor composited(const QColor& front, const QColor& back) {
  QColor seen = mixed(back, front, front.alphaF());
  seen.setAlpha(255);
  return seen;
}

QColor readablePlaceholder(const QPalette& palette) {
  // A translucent base is measured as it looks over white.
  const QColor base = composited(palette.color(QPalette::Base), Qt::white);
  const QColor placeholder = composited(palette.color(QPalette::PlaceholderText), base);
  // Returns the palette's own colour, alpha included, not the composited one.
  if (contrastRatio(placeholder, base) >= kChosenContrast) return palette.color(QPalette::PlaceholderText);
  const QColor text = composited(palette.color(QPalette::Text), base);
  for (int step = 1; step < kSteps; ++step) {
    // Weights run from 1/20 up to 19/20, nearest the placeholder first, so the first blend that
    // passes changes it least.
    const QColor candidate = mixed(placeholder, text, static_cast<double>(step) / kSteps);
    if (contrastRatio(candidate, base) >= kChosenContrast) return candidate;
  }
  return text;
}
