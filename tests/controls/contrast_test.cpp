// How well colours read on each other, and the placeholder colour a field takes from its palette.
#include "controls/contrast.h"

#include <gtest/gtest.h>

namespace {

TEST(Contrast, RatiosAsTheAccessibilityGuidelinesGiveThem) {
  EXPECT_DOUBLE_EQ(contrastRatio(Qt::black, Qt::white), 21);
  EXPECT_DOUBLE_EQ(contrastRatio(Qt::white, Qt::black), 21);
  EXPECT_DOUBLE_EQ(contrastRatio(QColor(30, 30, 30), QColor(30, 30, 30)), 1);
  EXPECT_NEAR(contrastRatio(QColor(118, 118, 118), Qt::white), 4.54, 0.01);
  EXPECT_EQ(composited(QColor(0, 0, 0, 128), Qt::white), QColor(127, 127, 127));
}

QPalette field(QColor base, QColor text, QColor placeholder) {
  QPalette palette;
  palette.setColor(QPalette::Base, base);
  palette.setColor(QPalette::Text, text);
  palette.setColor(QPalette::PlaceholderText, placeholder);
  return palette;
}

TEST(Contrast, APlaceholderThatReadsIsKeptOneThatDoesNotMovesTowardsTheText) {
  const QColor dark(30, 30, 30), halfBlack(0, 0, 0, 128), halfWhite(255, 255, 255, 140);
  const QPalette readable = field(dark, Qt::white, halfWhite);
  EXPECT_EQ(readablePlaceholder(readable), halfWhite);
  // A dark field left with the light default placeholder.
  for (const QPalette& palette : {field(dark, Qt::white, halfBlack), field(Qt::white, Qt::black, halfBlack)}) {
    const QColor base = palette.color(QPalette::Base);
    const QColor chosen = composited(readablePlaceholder(palette), base);
    EXPECT_GE(contrastRatio(chosen, base), kChosenContrast) << chosen.name().toStdString();
    // Still quieter than the text.
    EXPECT_LT(contrastRatio(chosen, base), contrastRatio(palette.color(QPalette::Text), base));
  }
  // Text that does not read either: the text it is.
  EXPECT_EQ(readablePlaceholder(field(dark, QColor(60, 60, 60), halfBlack)), QColor(60, 60, 60));
}

}  // namespace
