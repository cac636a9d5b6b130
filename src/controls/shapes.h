#pragma once
// Outlines the controls draw: rounded rectangles with continuous corners (the curvature blends into the
// straight edges instead of meeting a circular arc) and capsules.
#include <QPainterPath>
#include <QRectF>

QPainterPath continuousRoundedRect(const QRectF& rect, double radius);
// A capsule with continuous corners: round ends across the shorter side.
QPainterPath capsule(const QRectF& rect);
// The rectangle shrunk by half a stroke, so a stroke of that width lies inside `rect`'s edge.
QRectF insetForStroke(const QRectF& rect, double strokeWidth);
