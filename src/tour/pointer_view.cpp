#include "tour/pointer_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <algorithm>
#include <cmath>

#include "look/animation.h"
#include "look/fonts.h"
#include "look/shapes.h"
#include "look/symbols.h"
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
constexpr int kFrameMs = 16;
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

BadgeLayout badgeLayout(QSizeF window, QSizeF size, double aim, bool above, double drop) {
  const double left = std::clamp(aim - size.width() / 2, 0.0, std::max(0.0, window.width() - size.width()));
  const double top = above ? window.height() - size.height() - drop : drop;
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

PointerView::PointerView(QWidget* parent) : QWidget(parent), m_timer(new QTimer(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFixedSize(kWidth, kHeight);
  m_timer->setInterval(kFrameMs);
  connect(m_timer, &QTimer::timeout, this, [this] {
    m_drop = pointerDrop(static_cast<double>(m_clock.nsecsElapsed()) / 1e9);
    shapeToBadge();
    update();
  });
  shapeToBadge();
}

// Cut to the badge, so that without a compositor the window's see-through corners do not show as
// a black box around it.
void PointerView::shapeToBadge() {
  setMask(QRegion(continuousRoundedRect(badge(), kRadius).toFillPolygon().toPolygon()));
}

void PointerView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Without animation the badge rests where the bobbing is headed: at the top.
  if (!animation::enabled()) {
    m_drop = 0;
    shapeToBadge();
    return;
  }
  m_clock.start();
  m_timer->start();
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

BadgeLayout PointerView::layout() const {
  return badgeLayout(size(), badgeSize(), m_aim, m_above, m_drop);
}

QRectF PointerView::badge() const {
  return layout().box;
}

void PointerView::paintEvent(QPaintEvent*) {
  const BadgeLayout place = layout();
  const QRectF& box = place.box;
  const QFontMetricsF metrics(textFont());
  const double arrow = symbolSide(kArrowPoints);
  const double text = metrics.ascent() + metrics.descent();
  // The arrow next to the item, the words away from it.
  const double arrowTop = m_above ? box.bottom() - kInsetY - arrow : box.top() + kInsetY;
  const double textTop = m_above ? box.top() + kInsetY : box.top() + kInsetY + arrow + kSpacing;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(box, kRadius), Palette::yellow());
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
