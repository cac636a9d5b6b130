#pragma once
// The capsule look of the tour's "Back", "Continue" and "Open tavlin": white for the buttons that
// move forward (primary), faint white for "Back". The look changes nothing of what the button does.
#include <QAbstractButton>
#include <QColor>

struct TourButtonStyle {
  bool primary = false;
};

struct TourButtonLook {
  QColor text, fill;
  double opacity = 1;
};

TourButtonLook tourButtonLook(const TourButtonStyle& style, bool pressed);

class TourButton : public QAbstractButton {
 public:
  TourButton(const QString& label, TourButtonStyle style, QWidget* parent = nullptr);

  TourButtonLook look() const { return tourButtonLook(m_style, isDown()); }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  TourButtonStyle m_style;
};
