#include "tour/pointer_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <cmath>

#include "look/animation.h"
#include "look/fonts.h"
#include "look/shapes.h"
#include "look/symbols.h"
#include "tour/palette.h"

namespace {

constexpr int kEdge = 40;     // an item this close to a screen edge gets no pointer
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

std::optional<QRect> pointerFrame(const QRect& item, const std::vector<QRect>& screens) {
  const auto screen = std::find_if(screens.begin(), screens.end(), [&item](const QRect& s) { return s.intersects(item); });
  if (screen == screens.end()) return std::nullopt;
  const double middle = item.x() + item.width() / 2.0;
  const double left = screen->x();
  const double right = screen->x() + screen->width();
  if (!(middle > left + kEdge && middle < right - kEdge)) return std::nullopt;
  const QRect frame(static_cast<int>(std::lround(middle - PointerView::kWidth / 2.0)),
                    item.y() + item.height() + kGap, PointerView::kWidth, PointerView::kHeight);
  if (frame.y() + frame.height() > screen->y() + screen->height()) return std::nullopt;
  return frame;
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

QRectF PointerView::badge() const {
  const QSizeF size = badgeSize();
  return {(width() - size.width()) / 2, m_drop, size.width(), size.height()};
}

void PointerView::paintEvent(QPaintEvent*) {
  const QRectF box = badge();
  const QFontMetricsF metrics(textFont());
  const double arrow = symbolSide(kArrowPoints);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(box, kRadius), Palette::yellow());
  drawSymbol(painter, QPointF(box.center().x(), box.top() + kInsetY + arrow / 2),
             SymbolSpec{"arrow.up", kArrowPoints, Weight::Bold}, Qt::black);
  painter.setPen(Qt::black);
  painter.setFont(textFont());
  const QRectF line(box.left(), box.top() + kInsetY + arrow + kSpacing, box.width(), metrics.ascent() + metrics.descent());
  painter.drawText(line, Qt::AlignHCenter | Qt::AlignTop | Qt::TextDontClip, kText);
}
