#pragma once
// Where the tour's slides take turns: a new slide comes in from 40 points to the right while the
// old one leaves to the left and both fade (the other way round going back), over 0.3 s. Without
// animation the new slide simply takes the old one's place.
#include <QPointer>
#include <QWidget>

#include "controls/animation.h"

class SlideStage : public QWidget {
 public:
  static constexpr double kTravel = 40;
  static constexpr double kSeconds = 0.3;

  explicit SlideStage(QWidget* parent = nullptr);

  // Takes the slide as a child and shows it in place of the current one.
  void present(QWidget* slide, bool forward);
  QWidget* current() const { return m_current; }
  QWidget* leaving() const { return m_leaving; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void step(double progress);
  void settle();

  QPointer<QWidget> m_current;
  QPointer<QWidget> m_leaving;
  bool m_forward = true;
  double m_progress = 1;
  ValueAnimator m_animator;
};
