/*
 * dollPose() turns openness into a pose for each part, and partTransform() turns a part's pose
 * into a map from the 24-unit design grid into the square from dollSquare(). paint() then fills
 * the shapes, each read once from its path text, from back to front: the inner doll, the band, the
 * top with its face, then the bottom over them.
 */
#include "controls/vizavedoza.h"

#include <QPainter>
#include <algorithm>
#include <cmath>

#include "controls/doll_paths.h"
#include "controls/svg_path.h"

namespace {

constexpr double kOpenAngle = 0.41887902047863906;  // 24 degrees
constexpr QRectF kFaceDisc(9.4, 3.9, 5.2, 5.2);
constexpr double kEyeXs[] = {10.9, 13.1};
constexpr double kEyeY = 6.6;

// Each shape's text is read once, on first use, and kept for the life of the process.
template <const std::string_view& text>
const QPainterPath& readOnce() {
  // One static per template argument, so each text is parsed once; winding fill fills overlapping
  // subpaths whatever their direction.
  static const QPainterPath shape = [] {
    QPainterPath path = svgPath(text);
    path.setFillRule(Qt::WindingFill);
    return path;
  }();
  return shape;
}

double clamp01(double v) {
  return std::clamp(v, 0.0, 1.0);
}

double lerp(double closed, double open, double o) {
  return closed + (open - closed) * o;
}

void fill(QPainter& painter, const QPainterPath& shape, const QTransform& t, const QColor& colour) {
  painter.save();
  // Combined with, not replacing, the painter's own transform, so the doll follows wherever the
  // caller has placed it.
  painter.setTransform(t, true);
  painter.fillPath(shape, colour);
  painter.restore();
}

void drawFace(QPainter& painter, const QTransform& t, double eye) {
  painter.save();
  painter.setTransform(t, true);
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(Vizavedoza::face));
  painter.drawEllipse(kFaceDisc);
  painter.setBrush(QColor(Vizavedoza::ink));
  for (double x : kEyeXs) painter.drawEllipse(QRectF(x - eye, kEyeY - eye, 2 * eye, 2 * eye));
  painter.restore();
}

// The fade applies to each shape on its own, not to the doll as a whole: while it fades in, the
// yellow body shows through the half-transparent face.
void drawInnerDoll(QPainter& painter, const QTransform& t, double eye, double opacity) {
  if (opacity <= 0) return;
  painter.save();
  // Multiplied by the painter's opacity, so a fade set by the caller still applies.
  painter.setOpacity(painter.opacity() * opacity);
  fill(painter, Vizavedoza::doll(), t, QColor(Vizavedoza::yellow));
  drawFace(painter, t, eye);
  painter.restore();
}

}  // namespace

const QPainterPath& Vizavedoza::doll() {
  return readOnce<doll_paths::kDoll>();
}

const QPainterPath& Vizavedoza::top() {
  return readOnce<doll_paths::kTop>();
}

const QPainterPath& Vizavedoza::bottom() {
  return readOnce<doll_paths::kBottom>();
}

const QPainterPath& Vizavedoza::band() {
  return readOnce<doll_paths::kBand>();
}

DollPose dollPose(double openness) {
  // A value the animation cannot mean (negative or not finite) draws the closed doll.
  const double o = std::isfinite(openness) && openness >= 0 ? openness : 0;
  DollPose pose;
  pose.inner = {QPointF(12, 22), 0.5, QPointF(0, 0), 0, QPointF(lerp(12, 11, o), 21.4)};
  // The top turns up to 24 degrees about a point 5.2 units right of its anchor while shrinking to
  // 0.78.
  pose.top = {QPointF(12, 14.6), lerp(1, 0.78, o), QPointF(5.2, 0), kOpenAngle * o,
              QPointF(lerp(12, 11.8, o), lerp(14.6, 12.4, o))};
  pose.bottom = {QPointF(12, 22), lerp(1, 0.8, o), QPointF(0, 0), 0, QPointF(12, 22)};
  // The inner doll fades in between openness 0.06 and 0.16 (0.11 gives 0.5); the band fades out
  // between 0.12 and 0.3 (0.21 gives 0.5).
  pose.innerOpacity = clamp01((o - 0.06) / 0.1);
  pose.bandOpacity = clamp01((0.3 - o) / 0.18);
  pose.topEye = 0.5 + 0.12 * o;
  pose.innerEye = 0.5;
  return pose;
}

QTransform partTransform(const PartPose& part, double unit, QPointF origin) {
  const double c = std::cos(part.angle), s = std::sin(part.angle);
  const QPointF landing = part.position + part.pivot;
  // Qt applies these left to right. For the closed top (anchor and position 12, 14.6; pivot 5.2,
  // 0; scale 1; angle 0), a point at the anchor goes to 0,0, then to −5.2,0, then lands on
  // 12,14.6, so the shape stays where it was drawn.
  return QTransform::fromTranslate(-part.anchor.x(), -part.anchor.y()) *
         QTransform::fromScale(part.scale, part.scale) *
         QTransform::fromTranslate(-part.pivot.x(), -part.pivot.y()) * QTransform(c, s, -s, c, 0, 0) *
         QTransform::fromTranslate(landing.x(), landing.y()) * QTransform::fromScale(unit, unit) *
         QTransform::fromTranslate(origin.x(), origin.y());
}

QRectF dollSquare(const QRectF& frame) {
  // A 100 × 60 frame gives a 60-point square starting 20 in from its left.
  const double side = std::max(0.0, std::min(frame.width(), frame.height()));
  return QRectF(frame.center().x() - side / 2, frame.center().y() - side / 2, side, side);
}

void Vizavedoza::paint(QPainter& painter, const QRectF& frame) const {
  const QRectF square = dollSquare(frame);
  if (square.isEmpty()) return;
  // The design grid is 24 units wide: a 48-point square makes a unit 2 points.
  const double unit = square.width() / 24;
  const DollPose pose = dollPose(openness);
  auto place = [&](const PartPose& part) { return partTransform(part, unit, square.topLeft()); };

  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  drawInnerDoll(painter, place(pose.inner), pose.innerEye, pose.innerOpacity);
  QColor seamColour(seam);
  seamColour.setAlphaF(static_cast<float>(pose.bandOpacity));
  if (pose.bandOpacity > 0) fill(painter, band(), place(pose.bottom), seamColour);
  fill(painter, top(), place(pose.top), QColor(red));
  // The face uses the top's transform, so it tilts with the top.
  drawFace(painter, place(pose.top), pose.topEye);
  fill(painter, bottom(), place(pose.bottom), QColor(red));
  painter.restore();
}
