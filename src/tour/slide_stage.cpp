/*
 * Swaps slides with a sliding cross-fade. present() moves the current slide to `m_leaving` and
 * starts the animator, step() moves and fades both slides for each progress value, and settle()
 * deletes the leaving slide and puts the current one back plain at the origin.
 */
#include "tour/slide_stage.h"

#include <QGraphicsOpacityEffect>
#include <cmath>

namespace {

// Reuses the widget's opacity effect if it already has one, otherwise makes one that the widget
// owns. This avoids making a new effect on every step.
void fade(QWidget* widget, double opacity) {
  auto* effect = dynamic_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect());
  if (!effect) {
    effect = new QGraphicsOpacityEffect(widget);
    widget->setGraphicsEffect(effect);
  }
  effect->setOpacity(opacity);
}

}  // namespace

SlideStage::SlideStage(QWidget* parent)
    : QWidget(parent), m_animator(this, 1, [this](double progress) { step(progress); }) {
  setAttribute(Qt::WA_TranslucentBackground);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void SlideStage::present(QWidget* slide, bool forward) {
  // A slide still leaving from an earlier change goes at once.
  delete m_leaving.data();
  m_leaving = m_current;
  m_current = slide;
  m_forward = forward;
  slide->setParent(this);
  slide->setGeometry(rect());
  slide->show();
  // With no earlier slide, as on the first call, the new slide appears at once with no transition.
  if (!m_leaving) return settle();
  m_animator.set(0);
  m_animator.easeTo(1, kSeconds, kEaseInOut);
}

void SlideStage::step(double progress) {
  m_progress = progress;
  // At the end the slides are not moved one last time. settle() removes the leaving slide and
  // places the current one directly.
  if (progress >= 1) return settle();
  const double direction = m_forward ? 1 : -1;
  if (m_current) {
    // Going forward at progress 0.25, the new slide sits at x = 30 with opacity 0.25, and the old
    // one at x = −10 with opacity 0.75.
    m_current->move(static_cast<int>(std::lround(direction * kTravel * (1 - progress))), 0);
    fade(m_current, progress);
  }
  if (m_leaving) {
    m_leaving->move(static_cast<int>(std::lround(-direction * kTravel * progress)), 0);
    fade(m_leaving, 1 - progress);
  }
}

void SlideStage::settle() {
  delete m_leaving.data();
  if (m_current) {
    // Removing the effect after the change means a settled slide is painted without an opacity
    // effect.
    m_current->setGraphicsEffect(nullptr);
    m_current->move(0, 0);
  }
}

void SlideStage::resizeEvent(QResizeEvent*) {
  // Both slides, the current one and one mid-change, follow the stage's size, so a resize during a
  // change does not leave either one at its old size.
  for (QWidget* slide : {m_current.data(), m_leaving.data()})
    if (slide) slide->resize(size());
}
