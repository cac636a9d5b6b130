/*
 * Turns a symbol name into pixels. findSymbol searches the sorted table, document wraps the
 * symbol's body in an SVG root that sets the weight's stroke width, renderMask rasterises that at
 * the requested square size, and cutWhite turns the result into a black alpha mask. symbolMask
 * caches masks by name, weight and size behind a mutex; tinted colours a mask, and drawSymbol
 * picks the pixel size from the painter's device scale.
 */
#include "controls/symbols.h"

#include <QPainter>
#include <QSvgRenderer>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "controls/symbol_svgs.h"

namespace {

constexpr double kSideToPoints = 1.2;

double strokeWidth(Weight weight) {
  switch (weight) {
    case Weight::Light: return 1.5;
    case Weight::Regular: return 1.9;
    case Weight::Medium: return 2.15;
    case Weight::Semibold: return 2.4;
    case Weight::Bold: return 2.7;
  }
  // This line is reached only for a value outside the listed cases, which then gets Regular's
  // width.
  return 1.9;
}

const SymbolSvg* findSymbol(std::string_view name) {
  const auto all = symbolSvgs();
  // lower_bound needs the table sorted by name. For a missing name it lands on the next entry or
  // on the end, which is why the name is compared again below.
  const auto it = std::lower_bound(all.begin(), all.end(), name,
                                   [](const SymbolSvg& s, std::string_view n) { return s.name < n; });
  return it != all.end() && it->name == name ? &*it : nullptr;
}

QByteArray document(const SymbolSvg& symbol, Weight weight) {
  char width[32];
  // to_chars writes the shortest form that reads back the same (1.9 becomes "1.9") and ignores the
  // locale, so the attribute never gets a decimal comma.
  const auto end = std::to_chars(width, width + sizeof width, strokeWidth(weight)).ptr;
  QByteArray svg =
      "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 24 24\" fill=\"none\" stroke=\"#000\" "
      "stroke-linecap=\"round\" stroke-linejoin=\"round\" stroke-width=\"";
  svg.append(width, end - width);
  svg.append("\">");
  svg.append(symbol.body.data(), static_cast<qsizetype>(symbol.body.size()));
  svg.append("</svg>");
  return svg;
}

// White ink cuts: alpha minus the premultiplied red channel leaves black ink only.
void cutWhite(QImage& image) {
  for (int y = 0; y < image.height(); ++y) {
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // In premultiplied pixels, white at alpha a has red equal to a, so the result is 0, while
      // black has red 0 and keeps a. A fully opaque white mark over black ink becomes 255 - 255 =
      // 0, which is a hole.
      const int alpha = std::max(0, qAlpha(line[x]) - qRed(line[x]));
      line[x] = qRgba(0, 0, 0, alpha);
    }
  }
}

QImage renderMask(std::string_view name, Weight weight, int pixels) {
  QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  const SymbolSvg* symbol = findSymbol(name);
  // An unknown name still yields a fully transparent image of the requested size.
  if (!symbol) return image;
  QSvgRenderer renderer(document(*symbol, weight));
  QPainter painter(&image);
  renderer.render(&painter, QRectF(0, 0, pixels, pixels));
  painter.end();
  cutWhite(image);
  return image;
}

}  // namespace

double symbolSide(double points) {
  return points * kSideToPoints;
}

bool hasSymbol(std::string_view name) {
  return findSymbol(name) != nullptr;
}

QImage symbolMask(std::string_view name, Weight weight, int pixels) {
  // Clamping keeps each cached image between 1 and 1024 pixels on a side.
  pixels = std::clamp(pixels, 1, 1024);
  using Key = std::tuple<std::string, Weight, int>;
  static std::mutex lock;
  static std::map<Key, QImage> cache;
  // The lock is held while a missing mask is rendered, so simultaneous first requests render it
  // only once. Entries are never removed.
  const std::lock_guard guard(lock);
  Key key{std::string(name), weight, pixels};
  auto it = cache.find(key);
  if (it == cache.end()) it = cache.emplace(std::move(key), renderMask(name, weight, pixels)).first;
  return it->second;
}

QImage tinted(const QImage& mask, const QColor& color) {
  QImage image = mask.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QPainter painter(&image);
  // SourceIn keeps the mask's alpha and takes the colour from the fill, scaled by the fill
  // colour's own alpha.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), color);
  return image;
}

void drawSymbol(QPainter& painter, QPointF centre, const SymbolSpec& symbol, const QColor& tint) {
  const QTransform device = painter.deviceTransform();
  // The scale is the length of the transform's x axis, so a rotation does not shrink it; the 0.01
  // floor prevents a division by zero below.
  const double scale = std::max(0.01, std::hypot(device.m11(), device.m12()));
  // For example, 13 points at scale 2 gives 15.6 × 2 = 31.2, rounded to 31 pixels, drawn 15.5
  // points wide, so each image pixel maps to one device pixel.
  const int pixels = static_cast<int>(std::lround(symbolSide(symbol.points) * scale));
  if (pixels <= 0) return;
  const double side = pixels / scale;
  const QRectF box(centre.x() - side / 2, centre.y() - side / 2, side, side);
  painter.drawImage(box, tinted(symbolMask(symbol.name, symbol.weight, pixels), tint));
}
