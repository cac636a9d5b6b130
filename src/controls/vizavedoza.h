#pragma once
// The nesting doll, drawn in code, closed at openness 0 and open at 1: the red outer doll's top
// tilts up and away, its bottom shrinks a little, the band between them fades and a small yellow
// doll comes into view inside. Painting needs no application object (the logo strip uses it).
#include <QPainterPath>
#include <QPointF>
#include <QRectF>
#include <QRgb>
#include <QTransform>

class QPainter;

// Where one part of the doll goes: its anchor is moved to the origin and scaled by `scale`, turned
// by `angle` (radians, clockwise on screen) about `pivot` (relative to the anchor, in scaled
// units) and moved by `position`, so the pivot lands on position + pivot.
struct PartPose {
  QPointF anchor;
  double scale = 1;
  QPointF pivot;
  double angle = 0;
  QPointF position;
  bool operator==(const PartPose&) const = default;
};

struct DollPose {
  PartPose inner, top, bottom;  // the band moves with the bottom
  double innerOpacity = 0;
  double bandOpacity = 1;
  double topEye = 0.5;
  double innerEye = 0.5;
  bool operator==(const DollPose&) const = default;
};

struct Vizavedoza {
  double openness = 0;

  static constexpr QRgb red = qRgb(239, 74, 60);
  static constexpr QRgb seam = qRgb(194, 53, 42);
  static constexpr QRgb yellow = qRgb(255, 194, 51);
  static constexpr QRgb face = qRgb(255, 244, 227);
  static constexpr QRgb ink = qRgb(58, 31, 26);

  // The four shapes on the 24 × 24 design grid, read once on first use.
  static const QPainterPath& doll();
  static const QPainterPath& top();
  static const QPainterPath& bottom();
  static const QPainterPath& band();

  // Draws the doll in the largest square that fits `frame`, centred in it.
  void paint(QPainter& painter, const QRectF& frame) const;
};

DollPose dollPose(double openness);
// Design units to the painter's units, for a doll square whose top-left is `origin` and whose
// design unit is `unit` long.
QTransform partTransform(const PartPose& part, double unit, QPointF origin);
QRectF dollSquare(const QRectF& frame);
