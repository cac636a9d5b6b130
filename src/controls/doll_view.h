#pragma once
// The doll as a widget: square, transparent, redrawn for every value of its openness, which a
// spring can animate (the panel's header and the empty Leftover page use dollSpring).
#include <QWidget>

#include "controls/animation.h"
#include "controls/vizavedoza.h"

class DollView : public QWidget {
 public:
  explicit DollView(double side, double openness = 0, QWidget* parent = nullptr);

  double openness() const { return m_doll.openness; }
  void setOpenness(double openness);
  void springTo(double openness, const Spring& spring = dollSpring);
  void easeTo(double openness, double seconds, const CubicBezier& curve = kEaseInOut);
  // Drawn faint: for as long as nothing is known of what the doll would tell.
  void setFaded(bool faded);
  bool faded() const { return m_faded; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void showOpenness(double openness);

  double m_side;
  bool m_faded = false;
  Vizavedoza m_doll;
  ValueAnimator m_animator;
};
