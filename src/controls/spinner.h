#pragma once
// The small spinning progress indicator (16 points): eight spokes, the brightest one going round.
// It turns only while shown and while animation is on; otherwise it stands still.
#include <QTimer>
#include <QWidget>

class Spinner : public QWidget {
 public:
  explicit Spinner(QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  QTimer m_timer;
  int m_phase = 0;
};
