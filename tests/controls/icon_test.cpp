#include "controls/icon.h"

#include <gtest/gtest.h>

#include <QTransform>
#include <cmath>

namespace {

// Ten pixels per design unit: a 24-unit document on a 240-pixel square.
constexpr double kScale = 240.0 / Icon::kPoints;

int alphaAt(const QImage& image, QPointF design) {
  return qAlpha(image.pixel(static_cast<int>(design.x() * 10), static_cast<int>(design.y() * 10)));
}

QTransform rotateAbout(double degrees, QPointF centre) {
  return QTransform::fromTranslate(-centre.x(), -centre.y()) * QTransform().rotate(degrees) *
         QTransform::fromTranslate(centre.x(), centre.y());
}

TEST(MenuBarIcons, ClosedIconCutsTheFaceOutWithAnArc) {
  const QImage closed = Icon::render(Icon::closedDocument(), kScale);
  EXPECT_EQ(alphaAt(closed, {12, 6.5}), 0);     // the even-odd hole
  EXPECT_EQ(alphaAt(closed, {12, 3}), 255);     // the head above it
  // Inside and just outside the hole's circle (radius 2.4) on its diagonal: only a real arc
  // separates them (two straight segments between its ends would enclose nothing).
  EXPECT_EQ(alphaAt(closed, {12 + 1.55, 6.5 - 1.55}), 0);
  EXPECT_EQ(alphaAt(closed, {12 + 1.95, 6.5 - 1.95}), 255);
  EXPECT_EQ(alphaAt(closed, {12, 15.25}), 0);   // no band
  EXPECT_EQ(alphaAt(closed, {12, 16.5}), 255);  // the bottom
}

TEST(MenuBarIcons, OpenIconPlacesItsGroups) {
  const QImage open = Icon::render(Icon::openDocument(), kScale);
  const QTransform top = QTransform::fromTranslate(-12, -14.6) * QTransform::fromScale(0.78, 0.78) *
                         rotateAbout(24, {5.2, 0}) * QTransform::fromTranslate(11.8, 12.4);
  EXPECT_EQ(alphaAt(open, top.map(QPointF(12, 6.5))), 0);    // the tilted face hole
  EXPECT_EQ(alphaAt(open, top.map(QPointF(12, 3.2))), 255);  // the tilted head
  EXPECT_EQ(alphaAt(open, {12, 6.5}), 255);                  // the tilted shoulder, no hole
  EXPECT_EQ(alphaAt(open, {11, 15}), 255);                   // the small doll, no hole
  EXPECT_EQ(alphaAt(open, {12, 16.8}), 0);                   // above the shrunk bottom
  EXPECT_EQ(alphaAt(open, {12, 17.5}), 255);
}

TEST(MenuBarIcons, TemplateImagesAreEighteenPointsAtTwoPixelsEach) {
  for (const QImage* image : {&Icon::menuBarClosed(), &Icon::menuBarOpen()}) {
    EXPECT_EQ(image->size(), QSize(36, 36));
    EXPECT_EQ(image->deviceIndependentSize(), QSizeF(18, 18));
  }
  EXPECT_EQ(&Icon::menuBarOpen(), &Icon::menuBarOpen());
}

TEST(MenuBarIcons, UnreadableDocumentGivesAnEmptySquare) {
  const QImage empty = Icon::render("<svg", Icon::kScale);
  EXPECT_EQ(empty.deviceIndependentSize(), QSizeF(18, 18));
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x) ASSERT_EQ(qAlpha(empty.pixel(x, y)), 0);
}

}  // namespace
