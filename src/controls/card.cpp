/*
 * Draws the card look and lets widgets inside a clipping CardFrame cut their painting to its
 * rounded shape. paintCard fills cardShape() and strokes a faint border just inside it, and
 * CardFrame paints that over its own rectangle. clipToCard walks up from a widget to the nearest
 * frame that clips and sets that frame's shape as the painter's clip.
 */
#include "controls/card.h"

#include <QPainter>

#include "controls/shapes.h"

namespace {

constexpr double kFillOpacity = 0.05;
constexpr double kBorderOpacity = 0.08;
constexpr double kBorderWidth = 1;

}  // namespace

QPainterPath cardShape(const QRectF& rect) {
  return continuousRoundedRect(rect, kCardRadius);
}

void paintCard(QPainter& painter, const QRectF& rect, const Theme& theme) {
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(cardShape(rect), withOpacity(theme.primary, kFillOpacity));
  // The border is the same outline drawn inside the edge: a stroke centred half a point in.
  const QRectF inner = insetForStroke(rect, kBorderWidth);
  // The radius shrinks by the same half point, 10 − 0.5 = 9.5, so the stroke's centre line keeps
  // an even distance from the fill's outline.
  painter.strokePath(continuousRoundedRect(inner, kCardRadius - kBorderWidth / 2),
                     QPen(withOpacity(theme.primary, kBorderOpacity), kBorderWidth));
  painter.restore();
}

CardFrame::CardFrame(bool clipsContent, QWidget* parent) : QWidget(parent), m_clipsContent(clipsContent) {}

void CardFrame::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintCard(painter, QRectF(rect()), themeFor(*this));
}

void clipToCard(QPainter& painter, const QWidget& widget) {
  // The search starts at the parent and skips frames that do not clip; only the nearest clipping
  // frame counts.
  for (const QWidget* w = widget.parentWidget(); w; w = w->parentWidget()) {
    const auto* card = dynamic_cast<const CardFrame*>(w);
    if (!card || !card->clipsContent()) continue;
    const QPoint offset = widget.mapTo(card, QPoint(0, 0));
    // The shape is in the card's coordinates. Shifting it by the widget's offset brings it into
    // the widget's coordinates: for a widget at (0, 40) in the card, the path moves up 40.
    painter.setClipPath(cardShape(QRectF(card->rect())).translated(-offset),
                        painter.hasClipping() ? Qt::IntersectClip : Qt::ReplaceClip);
    return;
  }
}
