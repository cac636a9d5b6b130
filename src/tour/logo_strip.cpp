#include "tour/logo_strip.h"

#include <QBuffer>
#include <QFile>
#include <QPainter>

#include "controls/vizavedoza.h"
#include "tour/render_logo.h"

namespace logo_strip {

QColor background() {
  return QColor::fromRgbF(1.0f, 0.91f, 0.78f);
}

QImage render() {
  QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
  if (image.isNull()) return image;
  image.fill(background());
  QPainter painter(&image);
  for (std::size_t i = 0; i < kOpenness.size(); ++i) {
    const double x = kGap + static_cast<double>(i) * (kDollSide + kGap);
    Vizavedoza{kOpenness[i]}.paint(painter, QRectF(x, kGap, kDollSide, kDollSide));
  }
  return image;
}

}  // namespace logo_strip

namespace {

QByteArray pngOf(const QImage& image) {
  QByteArray data;
  QBuffer buffer(&data);
  if (image.isNull() || !buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return {};
  return data;
}

}  // namespace

void renderLogo(const char* path) noexcept {
  try {
    // Encoded in memory first, so a picture that cannot be made leaves no file behind.
    const QByteArray png = pngOf(logo_strip::render());
    if (png.isEmpty() || !path) return;
    QFile file(QFile::decodeName(path));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) file.write(png);
  } catch (...) {
    // The option ends with status 0 whatever happens; nothing is reported.
  }
}
