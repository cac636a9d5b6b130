/*
 * Implements a tab button that lays out an icon, a title and an optional count badge as one
 * centred row. tabButtonLook turns the selected flag, the count and the theme into colours;
 * contentSize measures the row, geometry places each part outward from the bounds' centre, and
 * paintEvent draws those parts in the look's colours. A click runs the stored action. setCount can
 * change the size, so it asks the layout for new geometry, while setSelected only repaints.
 */
#include "controls/tab_button.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "controls/focus_ring.h"
#include "controls/fonts.h"
#include "controls/shapes.h"
#include "controls/symbols.h"

namespace {

constexpr double kIconPoints = 10;
constexpr double kTitlePoints = 11;
constexpr double kBadgePoints = 9.5;
constexpr double kSpacing = 4;
constexpr double kBadgeInsetX = 4;
constexpr double kBadgeInsetY = 1;
constexpr double kPaddingY = 6;
constexpr double kRadius = 7;
constexpr double kSelectedFill = 0.28;
constexpr double kSelectedBadge = 0.18;
constexpr double kBadge = 0.1;

QFont titleFont() {
  return systemFont(kTitlePoints, Weight::Medium);
}

QFont badgeFont() {
  return systemFont(kBadgePoints, Weight::Semibold, Design::Rounded);
}

double lineHeight(const QFont& font) {
  const QFontMetricsF metrics(font);
  // The height is ascent plus descent without leading, so it fits the glyphs closely.
  return metrics.ascent() + metrics.descent();
}

}  // namespace

TabButtonLook tabButtonLook(bool selected, std::optional<int> count, const Theme& theme) {
  TabButtonLook look;
  look.background = selected ? withOpacity(theme.accent, kSelectedFill) : QColor(Qt::transparent);
  look.foreground = selected ? theme.primary : theme.secondary;
  look.badgeFill = withOpacity(theme.primary, selected ? kSelectedBadge : kBadge);
  // The badge shows only for a count of 1 or more; no count, 0 or a negative number hides it.
  look.showsBadge = count && *count >= 1;
  return look;
}

TabButton::TabButton(QString title, std::string icon, std::optional<int> count, bool selected,
                     std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent),
      m_title(std::move(title)),
      m_icon(std::move(icon)),
      m_count(count),
      m_selected(selected),
      m_action(std::move(action)) {
  setText(m_title);
  setFocusPolicy(Qt::TabFocus);
  // Inside the button: the tabs sit too close together for a ring around each.
  new FocusRing(*this, [this] { return continuousRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius - 1); });
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  // The action may be empty, in which case a click does nothing.
  connect(this, &QAbstractButton::clicked, this, [this] {
    if (m_action) m_action();
  });
}

void TabButton::setCount(std::optional<int> count) {
  if (count == m_count) return;
  m_count = count;
  // The badge text's width feeds the size hint; for example, going from 9 to 10 widens the button,
  // so the layout has to be told.
  updateGeometry();
  update();
}

void TabButton::setSelected(bool selected) {
  if (selected == m_selected) return;
  m_selected = selected;
  update();
}

TabButtonLook TabButton::look() const {
  return tabButtonLook(m_selected, m_count, themeFor(*this));
}

QString TabButton::badgeText() const {
  // This uses the same rule as showsBadge, so the measured size and the drawing agree on whether a
  // badge is there.
  return m_count && *m_count >= 1 ? QString::number(*m_count) : QString();
}

QSizeF TabButton::contentSize() const {
  const double icon = symbolSide(kIconPoints);
  // The icon takes symbolSide(10) = 12 points, followed by 4 points of spacing before the title.
  double width = icon + kSpacing + QFontMetricsF(titleFont()).horizontalAdvance(m_title);
  double height = std::max(icon, lineHeight(titleFont()));
  if (!badgeText().isEmpty()) {
    // The badge adds spacing, its text width and a 4-point inset on each side; its height adds 1
    // point above and below.
    width += kSpacing + QFontMetricsF(badgeFont()).horizontalAdvance(badgeText()) + 2 * kBadgeInsetX;
    height = std::max(height, lineHeight(badgeFont()) + 2 * kBadgeInsetY);
  }
  return {width, height};
}

TabButtonGeometry TabButton::geometry(const QRectF& bounds) const {
  TabButtonGeometry g;
  g.background = bounds;
  const QSizeF content = contentSize();
  const double midY = bounds.center().y();
  // The row starts half its width left of the centre, so any extra width from the expanding policy
  // is split evenly on both sides.
  double x = bounds.center().x() - content.width() / 2;
  const double icon = symbolSide(kIconPoints);
  g.iconCentre = QPointF(x + icon / 2, midY);
  x += icon + kSpacing;
  const double titleWidth = QFontMetricsF(titleFont()).horizontalAdvance(m_title);
  const double titleHeight = lineHeight(titleFont());
  g.title = QRectF(x, midY - titleHeight / 2, titleWidth, titleHeight);
  x += titleWidth;
  if (!badgeText().isEmpty()) {
    x += kSpacing;
    const double textWidth = QFontMetricsF(badgeFont()).horizontalAdvance(badgeText());
    const double textHeight = lineHeight(badgeFont());
    g.badgeText = QRectF(x + kBadgeInsetX, midY - textHeight / 2, textWidth, textHeight);
    // The capsule is the text box grown by the insets, matching what contentSize reserved.
    g.badge = g.badgeText.adjusted(-kBadgeInsetX, -kBadgeInsetY, kBadgeInsetX, kBadgeInsetY);
  }
  return g;
}

QSize TabButton::sizeHint() const {
  const QSizeF content = contentSize();
  // There is no horizontal padding: the width is just the content, while the height gets 6 points
  // above and below.
  return {static_cast<int>(std::ceil(content.width())),
          static_cast<int>(std::ceil(content.height() + 2 * kPaddingY))};
}

QSize TabButton::minimumSizeHint() const {
  // Using the hint as the minimum means the layout can never squeeze the row below its content.
  return sizeHint();
}

void TabButton::paintEvent(QPaintEvent*) {
  const TabButtonLook l = look();
  const TabButtonGeometry g = geometry(QRectF(rect()));
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(g.background, kRadius), l.background);
  drawSymbol(painter, g.iconCentre, {m_icon, kIconPoints, Weight::Medium}, l.foreground);
  painter.setPen(l.foreground);
  painter.setFont(titleFont());
  painter.drawText(g.title, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, m_title);
  // Without a badge, geometry leaves the badge rectangles empty, so painting stops here.
  if (!l.showsBadge) return;
  painter.fillPath(capsule(g.badge), l.badgeFill);
  painter.setFont(badgeFont());
  painter.drawText(g.badgeText, Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, badgeText());
}
