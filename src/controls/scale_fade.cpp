/*
 * A graphics effect that draws its source as one pixmap, scaled about the source's centre and
 * faded. set() stores the two values and repaints only when they change. After freeze(), the
 * effect draws a snapshot taken at that moment, at its original size, instead of the live source,
 * and reports bounds large enough to hold it.
 */
#include "controls/scale_fade.h"

#include <QPainter>
#include <QWidget>
#include <algorithm>

namespace {

// Sharp in pictures drawn at twice the size too.
constexpr double kLeastPixelRatio = 2;

}  // namespace

void ScaleFade::set(double scale, double opacity) {
  if (scale == m_scale && opacity == m_opacity) return;
  m_scale = scale;
  m_opacity = opacity;
  update();
}

void ScaleFade::freeze(QWidget& widget) {
  // On a screen with ratio 1, the snapshot is still taken at two pixels per point.
  const double ratio = std::max(widget.devicePixelRatioF(), kLeastPixelRatio);
  QPixmap look((QSizeF(widget.size()) * ratio).toSize());
  look.setDevicePixelRatio(ratio);
  look.fill(Qt::transparent);
  widget.render(&look, QPoint(), QRegion(), QWidget::DrawChildren);
  m_frozen = look;
  m_frozenSize = widget.size();
  // The reported bounds grow to the frozen size, so Qt repaints the whole snapshot even while the
  // widget itself shrinks.
  updateBoundingRect();
}

QRectF ScaleFade::boundingRectFor(const QRectF& rect) const {
  if (m_frozen.isNull()) return rect;
  return rect.united(QRectF(rect.topLeft(), m_frozenSize));
}

void ScaleFade::draw(QPainter* painter) {
  if (m_opacity <= 0) return;
  // At full scale and opacity with nothing frozen, the source draws directly and no pixmap is
  // made.
  if (m_frozen.isNull() && m_scale == 1 && m_opacity == 1) return drawSource(painter);
  QPoint offset;
  QPixmap live;
  if (m_frozen.isNull()) live = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
  const QPixmap& shown = m_frozen.isNull() ? live : m_frozen;
  if (shown.isNull()) return;
  const QRectF bounds = m_frozen.isNull() ? sourceBoundingRect(Qt::LogicalCoordinates)
                                          : QRectF(sourceBoundingRect(Qt::LogicalCoordinates).topLeft(), m_frozenSize);
  // A snapshot is placed at the source's top-left, while a live pixmap keeps the offset Qt
  // returned with it.
  if (!m_frozen.isNull()) offset = bounds.topLeft().toPoint();
  painter->save();
  painter->setOpacity(painter->opacity() * m_opacity);
  painter->setRenderHint(QPainter::SmoothPixmapTransform);
  // Scaling between the two opposite translations scales about the centre of the bounds rather
  // than about their corner.
  painter->translate(bounds.center());
  painter->scale(m_scale, m_scale);
  painter->translate(-bounds.center());
  painter->drawPixmap(offset, shown);
  painter->restore();
}
