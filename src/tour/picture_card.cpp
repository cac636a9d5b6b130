#include "tour/picture_card.h"

#include <QPainter>

#include "look/shapes.h"
#include "tour/palette.h"

namespace {

constexpr double kRadius = 11;
constexpr double kBorder = 1;

}  // namespace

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
  painter.strokePath(continuousRoundedRect(insetForStroke(bounds, kBorder), kRadius - kBorder / 2),
                     QPen(Palette::line(), kBorder));
}

Divider::Divider(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Divider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), Palette::line());
}

Dot::Dot(QColor color, int diameter, QWidget* parent) : QWidget(parent), m_color(std::move(color)) {
  setAttribute(Qt::WA_TranslucentBackground);
  setFixedSize(diameter, diameter);
}

void Dot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(m_color);
  painter.drawEllipse(QRectF(rect()));
}
