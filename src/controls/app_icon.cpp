/*
 * Draws the doll at openness 0 into transparent squares, and collects them into one icon at eight
 * sizes from 16 to 256 pixels.
 */
#include "controls/app_icon.h"

#include <QPainter>
#include <QPixmap>

#include "controls/vizavedoza.h"

QImage appIconImage(int side) {
  // Premultiplied ARGB filled with transparent, so everything outside the doll stays clear.
  QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  Vizavedoza{0}.paint(painter, QRectF(0, 0, side, side));
  return image;
}

QIcon appIcon() {
  QIcon icon;
  for (const int side : {16, 22, 24, 32, 48, 64, 128, 256}) icon.addPixmap(QPixmap::fromImage(appIconImage(side)));
  return icon;
}
