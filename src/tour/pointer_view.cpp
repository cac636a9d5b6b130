#include "tour/pointer_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>
#include <QVariantAnimation>
#include <algorithm>
#include <cmath>

#include "controls/animation.h"
#include "controls/fonts.h"
#include "controls/shapes.h"
#include "controls/symbols.h"
#include "tour/palette.h"

namespace {

constexpr int kGap = 2;       // between the item and the pointer's top
constexpr double kDrop = 8;
constexpr double kBobSeconds = 0.7;
constexpr double kArrowPoints = 22;
constexpr double kTextPoints = 12;
constexpr double kSpacing = 3;
constexpr double kInsetX = 12;
constexpr double kInsetY = 8;
constexpr double kRadius = 12;
const QString kText = QStringLiteral("tavlin is here");

QFont textFont() {
  return systemFont(kTextPoints, Weight::Semibold);
}

}  // namespace

std::optional<PointerFrame> pointerFrame(const QRect& item, const std::vector<QRect>& screens) {
  const auto screen = std::find_if(screens.begin(), screens.end(), [&item](const QRect& s) { return s.intersects(item); });
  if (screen == screens.end()) return std::nullopt;
  const double middle = item.x() + item.width() / 2.0;
  const bool above = item.y() + item.height() / 2.0 > screen->y() + screen->height() / 2.0;
  const int x = static_cast<int>(std::lround(middle - PointerView::kWidth / 2.0));
  const int y = above ? item.y() - kGap - PointerView::kHeight : item.y() + item.height() + kGap;
  const auto inside = [](int at, int start, int length, int size) {
    return std::clamp(at, start, std::max(start, start + length - size));
  };
  return PointerFrame{QRect(inside(x, screen->x(), screen->width(), PointerView::kWidth),
                            inside(y, screen->y(), screen->height(), PointerView::kHeight), PointerView::kWidth,
                            PointerView::kHeight),
                      above};
}

BadgeLayout badgeLayout(QSizeF window, QSizeF size, double aim, bool above) {
  const double left = std::clamp(aim - size.width() / 2, 0.0, std::max(0.0, window.width() - size.width()));
  const double top = above ? window.height() - size.height() : 0;
  // As near the edge as the rounded corner lets the arrow's head stay whole, so that it still
  // points at an item in the corner of the screen.
  const double inset = std::min(kRadius, size.width() / 2);
  const double arrow = std::clamp(aim, left + inset, left + size.width() - inset);
  return {QRectF(left, top, size.width(), size.height()), arrow};
}

double pointerDrop(double seconds) {
  // A triangle wave over two legs, each eased in and out: down at 0, up after one leg.
  const double legs = std::fmod(std::max(0.0, seconds) / kBobSeconds, 2.0);
  const double up = legs <= 1 ? legs : 2 - legs;
  return kDrop * (1 - ease(kEaseInOut, up));
}

QPoint bobOffset(double drop, bool above) {
  const int points = static_cast<int>(std::lround(drop));
  return {0, above ? -points : points};
}

// The window moves as the badge bobs, rather than the badge inside it: the window keeps one shape,
// which the server moves with its content at once. A shape that followed the badge would show, for
// a moment at each step, a strip of the window where the badge is not painted yet.
PointerView::PointerView(QWidget* parent) : QWidget(parent), m_bob(new QVariantAnimation(this)) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(kWidth, kHeight);
  m_bob->setStartValue(0.0);
  m_bob->setEndValue(2 * kBobSeconds);
  m_bob->setDuration(static_cast<int>(2000 * kBobSeconds));
  m_bob->setLoopCount(-1);
  connect(m_bob, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& seconds) { bob(pointerDrop(seconds.toDouble())); });
  shapeToBadge();
}

// Cut to the badge, and opaque: without a compositor a see-through pixel shows black, so the
// window has none, and its shape leaves out everything around the badge.
void PointerView::shapeToBadge() {
  setMask(QRegion(continuousRoundedRect(badge(), kRadius).toFillPolygon().toPolygon()));
}

void PointerView::hangAt(QPoint topLeft) {
  m_rest = topLeft;
  move(topLeft);
}

void PointerView::bob(double drop) {
  if (isWindow()) move(m_rest + bobOffset(drop, m_above));
}

void PointerView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Without animation the badge rests where the bobbing is headed: at the top.
  if (!animation::enabled()) return bob(0);
  bob(pointerDrop(0));
  m_bob->start();
}

void PointerView::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  m_bob->stop();
}

QSizeF PointerView::badgeSize() const {
  const QFontMetricsF metrics(textFont());
  const double arrow = symbolSide(kArrowPoints);
  const double width = std::max(arrow, metrics.horizontalAdvance(kText)) + 2 * kInsetX;
  return {width, arrow + kSpacing + metrics.ascent() + metrics.descent() + 2 * kInsetY};
}

void PointerView::aim(double x, bool above) {
  m_aim = x;
  m_above = above;
  shapeToBadge();
  update();
}

QRectF PointerView::badge() const {
  return badgeLayout(size(), badgeSize(), m_aim, m_above).box;
}

void PointerView::paintEvent(QPaintEvent*) {
  const BadgeLayout place = badgeLayout(size(), badgeSize(), m_aim, m_above);
  const QRectF& box = place.box;
  const QFontMetricsF metrics(textFont());
  const double arrow = symbolSide(kArrowPoints);
  const double text = metrics.ascent() + metrics.descent();
  // The arrow next to the item, the words away from it.
  const double arrowTop = m_above ? box.bottom() - kInsetY - arrow : box.top() + kInsetY;
  const double textTop = m_above ? box.top() + kInsetY : box.top() + kInsetY + arrow + kSpacing;
  QPainter painter(this);
  // Every pixel inside the shape in full: an edge pixel left partly see-through would show dark.
  for (const QRect& part : mask()) painter.fillRect(part, Palette::yellow());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.save();
  painter.translate(place.arrow, arrowTop + arrow / 2);
  if (m_above) painter.rotate(180);
  drawSymbol(painter, QPointF(0, 0), SymbolSpec{"arrow.up", kArrowPoints, Weight::Bold}, Qt::black);
  painter.restore();
  painter.setPen(Qt::black);
  painter.setFont(textFont());
  painter.drawText(QRectF(box.left(), textTop, box.width(), text), Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip,
                   kText);
}
