#pragma once
// Group opacity: what `draw` paints is composed opaque in an image first and then laid down at
// `opacity`, so overlapping shapes fade as one (painting each shape at the opacity would let the
// ones beneath show through). Needs no application object.
#include <QRectF>
#include <functional>

class QPainter;

// `bounds` is where the drawing may reach, in the painter's current coordinates.
void drawLayer(QPainter& painter, const QRectF& bounds, double opacity,
               const std::function<void(QPainter&)>& draw);
