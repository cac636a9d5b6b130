#pragma once
// The capsule look of the panel's text buttons. The style changes only the look: what the button
// does stays with its clicked() signal.
#include <QAbstractButton>
#include <QColor>

#include "controls/theme.h"

struct PillButtonStyle {
  Hue tint = Hue::Secondary;
  bool filled = false;
};

struct PillLook {
  QColor text, fill;
  double opacity = 1;
};

// Whether the button is enabled and pressed come from the button itself.
PillLook pillLook(const PillButtonStyle& style, bool enabled, bool pressed, const Theme& theme);

// Every pill is as tall, whatever its label.
int pillButtonHeight();

class PillButton : public QAbstractButton {
 public:
  PillButton(const QString& label, PillButtonStyle style, QWidget* parent = nullptr);

  PillLook look() const;
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  PillButtonStyle m_style;
};
