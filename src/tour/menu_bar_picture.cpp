/*
 * Draws a sample menu bar strip whose status item widens from a lone icon to the icon plus a
 * count, under a doll that opens at the same time. menuBarStripLayout computes every box from an
 * openness value by blending the closed and open layouts. paintEvent asks it for the boxes on each
 * frame, and the animated openness repaints the strip as it moves. The picture starts both springs
 * once, half a second after it first shows.
 */
#include "tour/menu_bar_picture.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>

#include "controls/animation.h"
#include "controls/doll_view.h"
#include "controls/fonts.h"
#include "controls/icon.h"
#include "controls/shapes.h"
#include "controls/symbols.h"
#include "controls/theme.h"
#include "tour/palette.h"

namespace {

constexpr double kPoints = 13;
constexpr double kInsetX = 14;
constexpr double kSpacing = 15;
constexpr double kItemInsetX = 8;
constexpr double kItemInsetY = 4;
constexpr double kItemSpacing = 4;
constexpr double kIconSide = 18;
constexpr double kItemRadius = 6;
constexpr double kItemBorder = 1.5;
constexpr double kStripRadius = 9;
constexpr int kDollSide = 104;
constexpr int kOpensAfterMs = 500;
constexpr Spring kOpening{1.1, 0.55, 0};
const char* const kSymbols[] = {"wifi", "battery.75", "magnifyingglass"};
const QString kClock = QStringLiteral("Thu 19 Nov  11:42");
const QString kCount = QStringLiteral("3");

QFont stripFont() {
  return systemFont(kPoints);
}

QFont countFont() {
  return systemFont(kPoints, Weight::Medium);
}

QColor ink() {
  return withOpacity(Qt::white, 0.9);
}

// A box of `width` × `height` ending at `right`, centred on the strip's middle line.
QRectF endingAt(double right, double width, double height, double middle) {
  return {right - width, middle - height / 2, width, height};
}

// Places items right to left: the clock ends kInsetX from the right edge, then the three symbols
// from last to first, then the item, each kSpacing apart. Closed, the item holds only the icon, 18
// + 2·8 = 34 wide and 18 + 2·4 = 26 high; open, it adds 4 plus the count's width.
MenuBarStripLayout settledLayout(bool open, QSizeF size) {
  MenuBarStripLayout layout;
  const double middle = size.height() / 2;
  const QFontMetricsF text(stripFont());
  const double textHeight = text.ascent() + text.descent();
  double right = size.width() - kInsetX;
  layout.clock = endingAt(right, text.horizontalAdvance(kClock), textHeight, middle);
  right = layout.clock.left() - kSpacing;
  const double side = symbolSide(kPoints);
  for (int i = 2; i >= 0; --i) {
    layout.symbols[static_cast<std::size_t>(i)] = endingAt(right, side, side, middle);
    right -= side + kSpacing;
  }
  const QFontMetricsF count(countFont());
  const double countWidth = open ? count.horizontalAdvance(kCount) : 0;
  const double contentWidth = kIconSide + (open ? kItemSpacing + countWidth : 0);
  const double contentHeight = std::max(kIconSide, open ? count.ascent() + count.descent() : 0.0);
  layout.item = endingAt(right, contentWidth + 2 * kItemInsetX, contentHeight + 2 * kItemInsetY, middle);
  layout.icon = QRectF(layout.item.left() + kItemInsetX, middle - kIconSide / 2, kIconSide, kIconSide);
  // Closed, count stays an empty box, which paintEvent takes as no count to draw.
  if (open)
    layout.count = QRectF(layout.icon.right() + kItemSpacing, middle - contentHeight / 2, countWidth, contentHeight);
  layout.shown = open ? 1 : 0;
  return layout;
}

// Moves each edge linearly: a left edge going from 0 to 10 sits at 5 for t = 0.5, and a t above 1
// carries it past the target.
QRectF between(const QRectF& from, const QRectF& to, double t) {
  const auto at = [t](double a, double b) { return a + (b - a) * t; };
  return QRectF(QPointF(at(from.left(), to.left()), at(from.top(), to.top())),
                QPointF(at(from.right(), to.right()), at(from.bottom(), to.bottom())));
}

}  // namespace

MenuBarStripLayout menuBarStripLayout(double openness, QSizeF size) {
  // Only the item and icon are blended; the clock and symbols are alike in both layouts, and count
  // keeps its open box. A spring may overshoot past 1, so the item can grow beyond its open size
  // while shown stays capped at 1.
  if (openness <= 0) return settledLayout(false, size);
  const MenuBarStripLayout closed = settledLayout(false, size);
  MenuBarStripLayout layout = settledLayout(true, size);
  layout.item = between(closed.item, layout.item, openness);
  layout.icon = between(closed.icon, layout.icon, openness);
  layout.shown = std::min(openness, 1.0);
  return layout;
}

MenuBarStrip::MenuBarStrip(QWidget* parent) : QWidget(parent), m_openness(this, 0, [this](double) { update(); }) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(kWidth, kHeight);
}

void MenuBarStrip::springOpen(const Spring& spring) {
  // m_open turns true at once, before the spring has settled.
  m_open = true;
  m_openness.springTo(1, spring);
}

void MenuBarStrip::paintEvent(QPaintEvent*) {
  const QRectF bounds(rect());
  const MenuBarStripLayout layout = menuBarStripLayout(openness(), bounds.size());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.fillPath(continuousRoundedRect(bounds, kStripRadius), withOpacity(Qt::white, 0.07));
  painter.strokePath(continuousRoundedRect(insetForStroke(bounds, 1), kStripRadius - 0.5), QPen(Palette::line(), 1));

  painter.fillPath(continuousRoundedRect(layout.item, kItemRadius), withOpacity(Qt::white, 0.14));
  painter.strokePath(continuousRoundedRect(insetForStroke(layout.item, kItemBorder), kItemRadius - kItemBorder / 2),
                     QPen(Palette::yellow(), kItemBorder));
  // The one icon changes as an image does inside an animation: the old fades out as the new fades in.
  painter.setOpacity(1 - layout.shown);
  painter.drawImage(layout.icon, tinted(Icon::menuBarClosed(), ink()));
  // The count below is drawn at this same opacity, so it fades in with the open icon.
  painter.setOpacity(layout.shown);
  painter.drawImage(layout.icon, tinted(Icon::menuBarOpen(), ink()));
  painter.setPen(ink());
  if (!layout.count.isEmpty()) {
    painter.setFont(countFont());
    painter.drawText(layout.count, Qt::AlignCenter | Qt::TextDontClip, kCount);
  }
  // Back to full opacity so the symbols and clock never fade.
  painter.setOpacity(1);
  for (std::size_t i = 0; i < layout.symbols.size(); ++i)
    drawSymbol(painter, layout.symbols[i].center(), SymbolSpec{kSymbols[i], kPoints}, ink());
  painter.setFont(stripFont());
  painter.drawText(layout.clock, Qt::AlignCenter | Qt::TextDontClip, kClock);
}

MenuBarPicture::MenuBarPicture(QWidget* parent)
    : QWidget(parent), m_doll(new DollView(kDollSide, 0)), m_strip(new MenuBarStrip) {
  setAttribute(Qt::WA_TranslucentBackground);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(18);
  layout->addWidget(m_doll, 0, Qt::AlignHCenter);
  layout->addWidget(m_strip, 0, Qt::AlignHCenter);
}

bool MenuBarPicture::open() const {
  return m_strip->open();
}

void MenuBarPicture::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Only the first show starts the opening; a picture shown again keeps its state.
  if (m_started) return;
  m_started = true;
  // Without animation the settled look is the open one.
  if (!animation::enabled()) return opens();
  // With this as context, the timer is dropped if the picture is destroyed before it fires.
  QTimer::singleShot(kOpensAfterMs, this, &MenuBarPicture::opens);
}

// One spring for the doll and the item, started together, so they move as one.
void MenuBarPicture::opens() {
  m_doll->springTo(1, kOpening);
  m_strip->springOpen(kOpening);
}
