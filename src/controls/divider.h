#pragma once
// A thin line across its width, 1 point high: the desktop's separator at an opacity (between a
// card's header and its rows, above the panel's footer), or a fixed colour (the tour's pictures).
#include <QColor>
#include <QWidget>
#include <variant>

class Divider : public QWidget {
 public:
  explicit Divider(double opacity, QWidget* parent = nullptr);
  explicit Divider(QColor color, QWidget* parent = nullptr);
  QSize sizeHint() const override { return {1, 1}; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::variant<double, QColor> m_look;
};
