/*
 * A widget that draws the doll. Every change of openness goes through m_animator, whose step
 * callback, showOpenness, stores the value on m_doll and schedules a repaint. paintEvent draws the
 * doll directly, or as one layer at 0.3 opacity while faded.
 */
#include "controls/doll_view.h"

#include "controls/layer.h"

#include <QPainter>
#include <cmath>

namespace {

constexpr double kFadedOpacity = 0.3;

}  // namespace

DollView::DollView(double side, double openness, QWidget* parent)
    : QWidget(parent), m_side(side), m_doll{openness}, m_animator(this, openness, [this](double o) { showOpenness(o); }) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void DollView::setOpenness(double openness) {
  m_animator.set(openness);
}

void DollView::springTo(double openness, const Spring& spring) {
  m_animator.springTo(openness, spring);
}

void DollView::easeTo(double openness, double seconds, const CubicBezier& curve) {
  m_animator.easeTo(openness, seconds, curve);
}

void DollView::showOpenness(double openness) {
  m_doll.openness = openness;
  update();
}

void DollView::setFaded(bool faded) {
  // An unchanged value returns early, sparing a repaint.
  if (faded == m_faded) return;
  m_faded = faded;
  update();
}

QSize DollView::sizeHint() const {
  // Rounds up: a side of 21.5 asks for 22 × 22.
  const int side = static_cast<int>(std::ceil(m_side));
  return {side, side};
}

void DollView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRectF bounds(rect());
  if (m_faded)
    drawLayer(painter, bounds, kFadedOpacity, [this, bounds](QPainter& layer) { m_doll.paint(layer, bounds); });
  else
    m_doll.paint(painter, bounds);
}
