#pragma once
// Qt's animation clock driven by the test instead of the event loop: the running animations under
// a widget are held at one moment of their run, so a motion can be looked at frame by frame.
#include <QAbstractAnimation>
#include <QObject>

#include "controls/animation.h"

// Pauses every running animation under `root` and sets it `ms` after its start; an animation
// set at or past its end finishes. Returns how many were held.
inline int holdAnimationsAt(QObject& root, int ms) {
  int held = 0;
  for (QAbstractAnimation* run : root.findChildren<QAbstractAnimation*>()) {
    if (run->state() == QAbstractAnimation::Stopped) continue;
    run->pause();
    run->setCurrentTime(ms);
    ++held;
  }
  return held;
}

// Animation on for one test, off again after it, as the other tests expect.
struct AnimationOn {
  AnimationOn() { animation::setEnabled(true); }
  ~AnimationOn() { animation::setEnabled(false); }
  AnimationOn(const AnimationOn&) = delete;
  AnimationOn& operator=(const AnimationOn&) = delete;
};
