/*
 * A circle of fixed diameter. At each paint its Ink is resolved against this widget and the stored
 * opacity is applied on top.
 */
#include "controls/dot.h"

#include <QPainter>

Dot::Dot(Ink ink, int diameter, QWidget* parent) : QWidget(parent), m_ink(std::move(ink)) {
  setFixedSize(diameter, diameter);
}

void Dot::setInk(Ink ink, double opacity) {
  // The same ink and opacity cause no repaint.
  if (ink == m_ink && opacity == m_opacity) return;
  m_ink = std::move(ink);
  m_opacity = opacity;
  update();
}

void Dot::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(m_ink.resolve(*this), m_opacity));
  painter.drawEllipse(QRectF(rect()));
}
