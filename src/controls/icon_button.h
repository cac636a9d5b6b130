#pragma once
// The round look of the header's refresh button: a symbol centred on a 26-point circle that
// darkens while pressed. Only the circle takes the click.
#include <QAbstractButton>
#include <QColor>

#include "controls/symbols.h"
#include "controls/theme.h"

struct IconButtonLook {
  QColor circle, foreground;
};

IconButtonLook iconButtonLook(bool pressed, const Theme& theme);

class IconButton : public QAbstractButton {
 public:
  explicit IconButton(SymbolSpec symbol, QWidget* parent = nullptr);

  // Turns the symbol about its centre, in degrees (the refresh spin).
  void setRotation(double degrees);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  QRectF circle() const;

  SymbolSpec m_symbol;
  double m_rotation = 0;
};
