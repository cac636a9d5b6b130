#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <cmath>
#include <limits>
#include <numbers>

#include "controls/vizavedoza.h"

namespace {

constexpr double kDegrees = 180 / std::numbers::pi;

QPointF map(const PartPose& part, QPointF p) {
  return partTransform(part, 1, QPointF(0, 0)).map(p);
}

void expectNear(QPointF actual, QPointF expected) {
  EXPECT_NEAR(actual.x(), expected.x(), 1e-9);
  EXPECT_NEAR(actual.y(), expected.y(), 1e-9);
}

// The doll drawn on a transparent 240 × 240 image: 10 pixels per design unit.
QImage drawn(double openness) {
  QImage image(240, 240, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Vizavedoza{openness}.paint(painter, QRectF(0, 0, 240, 240));
  painter.end();
  return image.convertToFormat(QImage::Format_ARGB32);
}

bool anyYellow(const QImage& image) {
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) > 200 && qRed(p) > 200 && qGreen(p) > 150 && qBlue(p) < 120) return true;
    }
  return false;
}

TEST(DollPose, NegativeAndUnreadableOpennessAreClosed) {
  EXPECT_EQ(dollPose(-0.3), dollPose(0));
  EXPECT_EQ(dollPose(std::numeric_limits<double>::quiet_NaN()), dollPose(0));
  EXPECT_EQ(drawn(-0.3), drawn(0));
}

TEST(DollPose, ClosedPartsSitWhereTheyAreDrawn) {
  const DollPose closed = dollPose(0);
  for (QPointF p : {QPointF(12, 2), QPointF(5.34, 14.6), QPointF(18.7, 22)}) {
    expectNear(map(closed.top, p), p);
    expectNear(map(closed.bottom, p), p);
  }
}

TEST(DollPose, OpenPartsLandAtTheirPlaces) {
  const DollPose open = dollPose(1);
  // The top's pivot, 5.2 scaled units right of its bottom centre, lands at (17, 12.4).
  expectNear(map(open.top, QPointF(12 + 5.2 / 0.78, 14.6)), QPointF(17, 12.4));
  EXPECT_NEAR(open.top.angle * kDegrees, 24, 1e-9);
  EXPECT_DOUBLE_EQ(open.top.scale, 0.78);
  expectNear(map(open.bottom, QPointF(12, 22)), QPointF(12, 22));
  expectNear(map(open.bottom, QPointF(12, 15.9)), QPointF(12, 22 - 0.8 * 6.1));
  expectNear(map(open.inner, QPointF(12, 22)), QPointF(11, 21.4));
  expectNear(map(open.inner, QPointF(12, 2)), QPointF(11, 11.4));
}

TEST(DollPose, LayerOpacitiesFollowOpenness) {
  struct Row {
    double openness, inner, band;
  };
  for (const Row& r : {Row{0, 0, 1}, Row{0.06, 0, 1}, Row{0.11, 0.5, 1}, Row{0.12, 0.6, 1},
                       Row{0.16, 1, 0.7777777777777777}, Row{0.21, 1, 0.5}, Row{0.3, 1, 0}, Row{1, 1, 0}}) {
    const DollPose pose = dollPose(r.openness);
    EXPECT_NEAR(pose.innerOpacity, r.inner, 1e-9) << r.openness;
    EXPECT_NEAR(pose.bandOpacity, r.band, 1e-9) << r.openness;
  }
}

TEST(DollPose, EyesGrowOnlyOnTheTop) {
  EXPECT_DOUBLE_EQ(dollPose(0).topEye, 0.5);
  EXPECT_NEAR(dollPose(1).topEye, 0.62, 1e-12);
  EXPECT_DOUBLE_EQ(dollPose(0).innerEye, 0.5);
  EXPECT_DOUBLE_EQ(dollPose(1).innerEye, 0.5);
}

TEST(DollPose, OvershootMovesPastTheOpenPlaces) {
  const DollPose pose = dollPose(1.15);
  EXPECT_NEAR(pose.top.angle * kDegrees, 27.6, 1e-9);
  EXPECT_LT(pose.top.scale, 0.78);
  EXPECT_NEAR(pose.inner.position.x(), 10.85, 1e-12);
  EXPECT_EQ(pose.bandOpacity, 0);
  EXPECT_EQ(pose.innerOpacity, 1);
}

TEST(DollSquare, FitsTheLargestCentredSquare) {
  EXPECT_EQ(dollSquare(QRectF(0, 0, 36, 20)), QRectF(8, 0, 20, 20));
  EXPECT_EQ(dollSquare(QRectF(10, 10, 20, 50)), QRectF(10, 25, 20, 20));
  // A design unit of a 36 × 20 frame is 20 / 24 points.
  expectNear(partTransform(dollPose(0).top, 20.0 / 24, QPointF(8, 0)).map(QPointF(24, 24)), QPointF(28, 20));
}

TEST(DollDrawing, InnerDollHiddenUntilItFadesIn) {
  EXPECT_FALSE(anyYellow(drawn(0)));
  EXPECT_FALSE(anyYellow(drawn(0.06)));
  EXPECT_TRUE(anyYellow(drawn(1)));
  // Open: the small doll's neck shows at design (11, 15), above the shrunk bottom.
  const QRgb body = drawn(1).pixel(110, 150);
  EXPECT_EQ(body, qRgb(255, 194, 51));
}

TEST(DollDrawing, InnerDollFadesShapeByShape) {
  // At 0.11 the gap under the tilted top shows the inner doll's face at design (11.85, 14.45),
  // with nothing else over it. Body and face each fade to half opacity, so the face lets the
  // yellow body through: alpha 0.75 and a colour between face and yellow. Faded as one layer it
  // would be the plain face colour at alpha 0.5.
  const QRgb face = drawn(0.11).pixel(118, 144);
  EXPECT_NEAR(qAlpha(face), 191, 4);
  EXPECT_NEAR(qRed(face), 255, 3);
  EXPECT_NEAR(qGreen(face), (244 * 0.5 + 194 * 0.25) / 0.75, 3);
  EXPECT_NEAR(qBlue(face), (227 * 0.5 + 51 * 0.25) / 0.75, 3);
}

TEST(DollDrawing, BandFadesBetweenTheParts) {
  // Design (16, 15.25) is in the band, clear of the top and of the inner doll.
  EXPECT_EQ(drawn(0).pixel(160, 152), qRgb(194, 53, 42));
  EXPECT_NEAR(qAlpha(drawn(0.21).pixel(160, 152)), 128, 4);
  EXPECT_EQ(qAlpha(drawn(0.3).pixel(160, 152)), 0);
}

}  // namespace
