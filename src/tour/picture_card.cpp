/*
 * Paints the card's fill and its inner border behind a zero-margin vertical layout that holds the
 * picture's content.
 */
#include "tour/picture_card.h"

#include <QPainter>

#include "controls/shapes.h"
#include "tour/palette.h"

namespace {

constexpr double kRadius = 11;
constexpr double kBorder = 1;

}  // namespace

// The layout is made with the card as its parent, so it becomes the card's own layout and
// `content()` hands that same layout out.
PictureCard::PictureCard(QWidget* parent) : QWidget(parent), m_content(new QVBoxLayout(this)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedWidth(kWidth);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  m_content->setContentsMargins(0, 0, 0, 0);
  m_content->setSpacing(0);
}

void PictureCard::paintEvent(QPaintEvent*) {
  const QRectF bounds(rect());
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(bounds, kRadius), Palette::card());
  // The border's path uses radius 10.5, half the line less than the fill's 11, so its curve stays
  // in step with the fill's once the rectangle is moved in for the line.
  painter.strokePath(continuousRoundedRect(insetForStroke(bounds, kBorder), kRadius - kBorder / 2),
                     QPen(Palette::line(), kBorder));
}
