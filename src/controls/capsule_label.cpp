/*
 * Sizes, paints and hit-tests a word on a capsule. All three use the one-line form of the text and
 * the same capsule() shape, so the measured size, the drawn shape and the area that takes clicks
 * agree.
 */
#include "controls/capsule_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "controls/layer.h"
#include "controls/shapes.h"
#include "controls/shown_text.h"

QSize capsuleLabelSize(const QString& text, const QFont& font, QSizeF insets) {
  const QFontMetricsF metrics(font);
  // Both sides round up. For example, an advance of 40.3 with a horizontal inset of 8 gives
  // ceil(56.3) = 57.
  return {static_cast<int>(std::ceil(metrics.horizontalAdvance(asOneLine(text)) + 2 * insets.width())),
          static_cast<int>(std::ceil(metrics.ascent() + metrics.descent() + 2 * insets.height()))};
}

void paintCapsuleLabel(QPainter& painter, const QRectF& bounds, const QString& text, const QFont& font,
                       const CapsuleLabel& look) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  drawLayer(painter, bounds, look.opacity, [&](QPainter& p) {
    p.fillPath(capsule(bounds), look.fill);
    p.setPen(look.text);
    p.setFont(font);
    p.drawText(bounds, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, asOneLine(text));
  });
  painter.restore();
}

bool onCapsule(const QRect& rect, const QPoint& pos) {
  // Adding half a pixel tests the pixel's centre rather than its top-left corner.
  return capsule(QRectF(rect)).contains(QPointF(pos) + QPointF(0.5, 0.5));
}
