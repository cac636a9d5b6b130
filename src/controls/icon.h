#pragma once
// The status item's two template images, closed and open, 18 × 18 points, made from SVG
// documents built on the doll's path texts. Only their alpha counts: whoever shows them paints
// them in its own foreground colour (see tinted()).
#include <QByteArray>
#include <QImage>

namespace Icon {

inline constexpr int kPoints = 18;
// The images keep two pixels per point, enough for high-density trays.
inline constexpr double kScale = 2;

const QImage& menuBarClosed();
const QImage& menuBarOpen();

QByteArray closedDocument();
QByteArray openDocument();
// A document at `scale` pixels per point on an 18-point square; a transparent square when the
// document cannot be read. Works without an application object.
QImage render(const QByteArray& document, double scale);

}  // namespace Icon
