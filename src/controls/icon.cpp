/*
 * Builds the two status-item SVG documents as text from the doll's path strings and turns them
 * into square images. The closed document draws the holed top over the bottom, and the open one
 * wraps three pieces in transformed groups. render() paints any document onto a transparent
 * premultiplied image. The two menu-bar accessors render once on their first call and keep the
 * image in a function-local static.
 */
#include "controls/icon.h"

#include <QPainter>
#include <QSvgRenderer>
#include <cmath>

#include "controls/doll_paths.h"

namespace {

constexpr const char* kHead = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\">\n";
constexpr const char* kFaceHole = "M12 4.1A2.4 2.4 0 1 0 12 8.9A2.4 2.4 0 1 0 12 4.1Z";

// Copies exactly the view's bytes with an explicit length, so a path text needs no terminating
// null.
QByteArray bytes(std::string_view text) {
  return QByteArray(text.data(), static_cast<qsizetype>(text.size()));
}

// The outer doll's top with the face cut out of its head.
QByteArray holedTop() {
  // With evenodd fill, the face subpath inside the head is crossed twice and stays empty, so it
  // becomes a hole rather than more fill.
  return "<path fill-rule=\"evenodd\" d=\"" + bytes(doll_paths::kTop) + " " + kFaceHole + "\"/>";
}

QByteArray group(const char* transform, const QByteArray& path) {
  return QByteArray("  <g transform=\"") + transform + "\">" + path + "</g>\n";
}

}  // namespace

namespace Icon {

QByteArray closedDocument() {
  return kHead + ("  " + holedTop() + "\n") + "  <path d=\"" + bytes(doll_paths::kBottom) +
         "\"/>\n</svg>\n";
}

QByteArray openDocument() {
  return kHead +
         group("translate(11.8 12.4) rotate(24 5.2 0) scale(0.78) translate(-12 -14.6)", holedTop()) +
         group("translate(11 16.2) scale(0.4) translate(-12 -14.6)",
               "<path d=\"" + bytes(doll_paths::kTop) + "\"/>") +
         group("translate(12 22) scale(0.8) translate(-12 -22)",
               "<path d=\"" + bytes(doll_paths::kBottom) + "\"/>") +
         "</svg>\n";
}

QImage render(const QByteArray& document, double scale) {
  // The side in pixels is kPoints times the scale, rounded: 18 points at scale 2 gives 36 pixels.
  const int pixels = static_cast<int>(std::lround(kPoints * scale));
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  // The pixel ratio lets a painter drawing on the image, or drawing the image, work in 18 logical
  // points.
  image.setDevicePixelRatio(scale);
  image.fill(Qt::transparent);
  QSvgRenderer renderer(document);
  if (!renderer.isValid()) return image;
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  // The painter already maps points to pixels by the image's ratio, so an 18-point square covers
  // all 36 pixels.
  renderer.render(&painter, QRectF(0, 0, kPoints, kPoints));
  return image;
}

const QImage& menuBarClosed() {
  // Rendered on first use and kept for the program's life, so each later call returns the same
  // image.
  static const QImage image = render(closedDocument(), kScale);
  return image;
}

const QImage& menuBarOpen() {
  static const QImage image = render(openDocument(), kScale);
  return image;
}

}  // namespace Icon
