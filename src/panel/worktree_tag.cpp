/*
 * Draws a capsule holding a branch symbol and a one-line worktree label, tinted purple, or orange
 * when the look marks the worktree missing. setWorktree recomputes the look from the worktree and
 * home folder, and only updates the tooltip, relayouts and repaints when the look differs. The
 * size comes from the insets, the symbol side, the spacing and the label's advance; the label is
 * elided in the middle when the tag is narrower.
 */
#include "panel/worktree_tag.h"

#include <QFontMetricsF>
#include <QPainter>
#include <cmath>

#include "controls/fonts.h"
#include "controls/qt_text.h"
#include "controls/shapes.h"
#include "controls/shown_text.h"
#include "controls/symbols.h"
#include "controls/theme.h"

namespace {

constexpr double kSymbolPoints = 8.5;
constexpr double kTextPoints = 10;
constexpr double kSpacing = 3;
constexpr double kInsetX = 6;
constexpr double kInsetY = 2;
constexpr double kFill = 0.16;

QFont labelFont() {
  return systemFont(kTextPoints, Weight::Medium);
}

// Measuring and painting both use this one-line form, so the width hint matches what is drawn.
QString shownLabel(const WorktreeTagLook& look) {
  return asOneLine(toQString(look.label));
}

}  // namespace

int worktreeTagHeight() {
  // The taller of the symbol and the text line, plus 2 above and 2 below, rounded up: a 13.3-high
  // line taller than the symbol gives 17.3, so 18.
  const double height = std::max(symbolSide(kSymbolPoints), QFontMetricsF(labelFont()).height()) + kInsetY * 2;
  return static_cast<int>(std::ceil(height));
}

WorktreeTag::WorktreeTag(const Worktree& worktree, const std::string& home, QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  setWorktree(worktree, home);
}

void WorktreeTag::setWorktree(const Worktree& worktree, const std::string& home) {
  WorktreeTagLook look = worktreeTagLook(worktree, home);
  if (look == m_look) return;
  m_look = std::move(look);
  setPlainToolTip(*this, toQString(m_look.help));
  updateGeometry();
  update();
}

QSize WorktreeTag::sizeHint() const {
  const QFontMetricsF metrics(labelFont());
  const double side = symbolSide(kSymbolPoints);
  const double width = kInsetX * 2 + side + kSpacing + metrics.horizontalAdvance(shownLabel(m_look));
  return {static_cast<int>(std::ceil(width)), worktreeTagHeight()};
}

QSize WorktreeTag::minimumSizeHint() const {
  const double side = symbolSide(kSymbolPoints);
  const QFontMetricsF metrics(labelFont());
  // Room for the symbol and a label of "a…b", the least that middle elision still shows.
  return {static_cast<int>(std::ceil(kInsetX * 2 + side + kSpacing + metrics.horizontalAdvance(QStringLiteral("a\u2026b")))),
          sizeHint().height()};
}

void WorktreeTag::paintEvent(QPaintEvent*) {
  const QColor tint = color(themeFor(*this), m_look.missing ? Hue::Orange : Hue::Purple);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF bounds(rect());
  painter.fillPath(capsule(bounds), withOpacity(tint, kFill));
  const double side = symbolSide(kSymbolPoints);
  // The symbol's centre sits half its side past the left inset, on the vertical middle.
  drawSymbol(painter, QPointF(bounds.left() + kInsetX + side / 2, bounds.center().y()),
             {"arrow.triangle.branch", kSymbolPoints, Weight::Semibold}, tint);
  const QRectF text(bounds.left() + kInsetX + side + kSpacing, bounds.top(),
                    bounds.width() - 2 * kInsetX - side - kSpacing, bounds.height());
  painter.setFont(labelFont());
  painter.setPen(tint);
  const QString shown =
      QFontMetricsF(labelFont()).elidedText(shownLabel(m_look), Qt::ElideMiddle, text.width());
  painter.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, shown);
}
