#pragma once
// A small stepper without a label: an up and a down half (13 × 22 points). It holds no value of
// its own: each click asks for one step up or down, and the owner decides what that means and
// tells it whether each direction is still possible. From the keyboard, Up and Down step.
#include <QWidget>

class Stepper : public QWidget {
  Q_OBJECT

 public:
  explicit Stepper(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  void setLimits(bool canStepUp, bool canStepDown);

 signals:
  // +1 for the upper half, -1 for the lower one.
  void stepped(int direction);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  int halfAt(QPointF point) const;

  bool m_canUp = true, m_canDown = true;
  int m_pressed = 0;
};
