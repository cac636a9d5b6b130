/*
 * Tag stores its text, font, insets and colours, and uses them both to size and to paint one
 * capsule label. Pill only chooses the font, the insets and one of two colour pairs for it.
 */
#include "tour/pill.h"

#include <QPainter>

#include "controls/fonts.h"
#include "controls/theme.h"
#include "tour/palette.h"

namespace {

constexpr double kPoints = 11;
constexpr double kInsetX = 9;
constexpr double kInsetY = 4;
constexpr double kFaintFill = 0.18;

}  // namespace

Tag::Tag(QString text, QFont font, QSizeF insets, CapsuleLabel look, QWidget* parent)
    : QWidget(parent), m_text(std::move(text)), m_font(std::move(font)), m_insets(insets), m_look(std::move(look)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The size follows the text measured in the tag's font plus its insets, and the size policy keeps
// it fixed at that size.
QSize Tag::sizeHint() const {
  return capsuleLabelSize(m_text, m_font, m_insets);
}

void Tag::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The label fills the widget's whole rectangle, which layouts keep at the size hint.
  paintCapsuleLabel(painter, QRectF(rect()), m_text, m_font, m_look);
}

// Filled gives white text on solid red, while unfilled gives red text on red at 0.18 opacity.
CapsuleLabel pillColours(bool filled) {
  if (filled) return {Qt::white, Palette::red()};
  return {Palette::red(), withOpacity(Palette::red(), kFaintFill)};
}

Pill::Pill(QString text, bool filled, QWidget* parent)
    : Tag(std::move(text), systemFont(kPoints, Weight::Medium), {kInsetX, kInsetY}, pillColours(filled), parent) {}
