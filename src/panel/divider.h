#pragma once
// The thin separator line between a card's header and its rows, at an opacity.
#include <QWidget>

class Divider : public QWidget {
 public:
  explicit Divider(double opacity, QWidget* parent = nullptr);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  double m_opacity;
};
