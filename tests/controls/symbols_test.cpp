/*
 * Checks the symbol table and how symbols are drawn. The table must hold each name the panel and
 * tour use and be sorted by name. symbolMask renders a name at a weight into an alpha mask, and
 * drawSymbol paints that shape in a colour at the painter's device resolution. The file also
 * checks the two shape helpers: continuously rounded rectangles and capsules.
 */
#include "controls/symbols.h"

#include <gtest/gtest.h>

#include <QPainter>

#include "controls/shapes.h"
#include "controls/symbol_svgs.h"

namespace {

TEST(Symbols, EverySymbolThePanelAndTourNameIsDrawn) {
  for (const char* name :
       {"moon.zzz", "terminal", "internaldrive", "gearshape", "info.circle", "arrow.clockwise",
        "arrow.down.circle.fill", "checkmark.circle.fill", "arrow.triangle.branch", "chevron.right", "lock.fill",
        "xmark.circle.fill", "checkmark", "doc.on.doc", "minus.circle.fill", "arrow.up.right.square", "wifi",
        "battery.75", "magnifyingglass", "arrow.up"})
    EXPECT_TRUE(hasSymbol(name)) << name;
  // Only the names in the table exist; no other variant of a listed symbol is made up.
  EXPECT_FALSE(hasSymbol("gearshape.fill"));
}

TEST(Symbols, TableIsSortedForLookUp) {
  const auto all = symbolSvgs();
  // Strict order means names are ascending and none repeats.
  for (std::size_t i = 1; i < all.size(); ++i) EXPECT_LT(all[i - 1].name, all[i].name);
}

TEST(Symbols, WhiteInkCutsThroughTheFill) {
  const QImage mask = symbolMask("xmark.circle.fill", Weight::Regular, 48);
  // Interior white ink removes alpha rather than painting white, so the cross shows as holes.
  EXPECT_EQ(qAlpha(mask.pixel(24, 24)), 0);   // where the cross's strokes meet
  EXPECT_EQ(qAlpha(mask.pixel(24, 8)), 255);  // the disc above the cross
  EXPECT_EQ(qAlpha(mask.pixel(1, 1)), 0);     // outside the disc
}

TEST(Symbols, HeavierWeightsDrawThickerStrokes) {
  auto ink = [](Weight weight) {
    const QImage mask = symbolMask("chevron.right", weight, 48);
    // The sum of alpha over the 48×48 mask stands for how much ink a stroke uses.
    long sum = 0;
    for (int y = 0; y < mask.height(); ++y)
      for (int x = 0; x < mask.width(); ++x) sum += qAlpha(mask.pixel(x, y));
    return sum;
  };
  EXPECT_LT(ink(Weight::Light), ink(Weight::Regular));
  EXPECT_LT(ink(Weight::Regular), ink(Weight::Bold));
}

TEST(Symbols, UnknownNameDrawsNothing) {
  const QImage mask = symbolMask("no.such.symbol", Weight::Regular, 16);
  // An unknown name still gives a mask of the asked size, only empty.
  EXPECT_EQ(mask.size(), QSize(16, 16));
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 16; ++x) ASSERT_EQ(qAlpha(mask.pixel(x, y)), 0);
}

TEST(Symbols, DrawnInTheTintAtTheDeviceResolution) {
  QImage image(40, 40, QImage::Format_ARGB32_Premultiplied);
  // At ratio 2, the 40-pixel image is 20 points wide. Device pixel (20, 30) is the point (10, 15)
  // inside the symbol placed at (10, 10).
  image.setDevicePixelRatio(2);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  drawSymbol(painter, QPointF(10, 10), {"lock.fill", 15, Weight::Regular}, QColor(255, 0, 0));
  painter.end();
  // The lock's body fills the lower middle of its 18-point square.
  EXPECT_EQ(image.pixel(20, 30), qRgb(255, 0, 0));
  EXPECT_EQ(qAlpha(image.pixel(20, 2)), 0);
}

TEST(Shapes, ContinuousCornersStayInsideTheRectangle) {
  const QRectF rect(0, 0, 100, 40);
  const QPainterPath path = continuousRoundedRect(rect, 10);
  EXPECT_EQ(path.boundingRect(), rect);
  EXPECT_TRUE(path.contains(QPointF(50, 20)));
  // 0.2 below the top edge at mid-width is already inside, since the straight sides reach the
  // edge.
  EXPECT_TRUE(path.contains(QPointF(50, 0.2)));
  EXPECT_FALSE(path.contains(QPointF(1, 1)));
  // Its diagonal passes close to where a circular corner's would, about (2.9, 2.9).
  EXPECT_TRUE(path.contains(QPointF(3.3, 3.3)));
  EXPECT_FALSE(path.contains(QPointF(2.5, 2.5)));
  // Every corner alike.
  EXPECT_FALSE(path.contains(QPointF(99, 39)));
  // (96.7, 36.7) mirrors (3.3, 3.3) in the far corner.
  EXPECT_TRUE(path.contains(QPointF(96.7, 36.7)));
  // Too small for the long corner: a plain round one that still fits.
  EXPECT_EQ(continuousRoundedRect(QRectF(0, 0, 10, 10), 10).boundingRect(), QRectF(0, 0, 10, 10));
}

TEST(Shapes, CapsuleRoundsTheShortSide) {
  const QPainterPath pill = capsule(QRectF(0, 0, 60, 20));
  EXPECT_TRUE(pill.contains(QPointF(10, 10)));
  EXPECT_TRUE(pill.contains(QPointF(1, 10)));
  // With radius 10, (1.5, 1.5) lies about 12.0 from the corner circle's centre (10, 10), so it
  // falls outside. (1, 10) lies 9 from it, so it falls inside.
  EXPECT_FALSE(pill.contains(QPointF(1.5, 1.5)));
  EXPECT_EQ(pill.boundingRect(), QRectF(0, 0, 60, 20));
}

}  // namespace
