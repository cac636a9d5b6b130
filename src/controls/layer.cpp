/*
 * Draws into an offscreen image aligned to device pixels, then lays that image down once at the
 * requested opacity with no transform.
 */
#include "controls/layer.h"

#include <QImage>
#include <QPainter>

void drawLayer(QPainter& painter, const QRectF& bounds, double opacity,
               const std::function<void(QPainter&)>& draw) {
  // Nothing shows at zero opacity, and full opacity needs no layer, so it draws straight onto the
  // painter.
  if (opacity <= 0) return;
  if (opacity >= 1) return draw(painter);
  // The layer covers whole device pixels and matches the painter's mapping exactly, so laying it
  // down resamples nothing.
  const double dpr = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  const QTransform toDevice = painter.worldTransform() * QTransform::fromScale(dpr, dpr);
  // One extra pixel on each side keeps antialiased edges that spill just past the aligned rect.
  const QRect pixels = toDevice.mapRect(bounds).toAlignedRect().adjusted(-1, -1, 1, 1);
  if (pixels.isEmpty()) return;
  QImage layer(pixels.size(), QImage::Format_ARGB32_Premultiplied);
  layer.setDevicePixelRatio(dpr);
  layer.fill(Qt::transparent);
  {
    QPainter inner(&layer);
    inner.setRenderHints(painter.renderHints());
    inner.setFont(painter.font());
    inner.setWorldTransform(painter.worldTransform() *
                            QTransform::fromTranslate(-pixels.x() / dpr, -pixels.y() / dpr));
    draw(inner);
  }
  painter.save();
  // The image already sits in device pixels, so the world transform is cleared to avoid applying
  // it a second time.
  painter.resetTransform();
  painter.setOpacity(painter.opacity() * opacity);
  painter.drawImage(QPointF(pixels.x() / dpr, pixels.y() / dpr), layer);
  painter.restore();
}
