#pragma once
// A switch in the small control size with its label before it: a capsule track, tinted while on,
// and a white knob that slides across. The whole widget takes the click. What the switch changes
// is written by its clicked(bool) signal, which only a user's click or key sends; setChecked()
// shows a state without sending it.
#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QPointer>
#include <optional>

#include "controls/animation.h"
#include "controls/focus_ring.h"
#include "controls/theme.h"

struct ToggleLook {
  QColor track, knob, label;
  double opacity = 1;
};

// `on` is how far the knob has moved, 0 (off) to 1 (on); the track blends between its colours.
ToggleLook toggleLook(double on, bool enabled, const QColor& tint, const QColor& label, const Theme& theme);

class ToggleSwitch : public QAbstractButton {
 public:
  static constexpr double kTrackWidth = 32;
  static constexpr double kTrackHeight = 18;

  ToggleSwitch(const QString& label, QFont font, QWidget* parent = nullptr);
  ~ToggleSwitch() override;

  // The track's colour while on; the accent colour unless set.
  void setTint(std::optional<QColor> tint);
  // The label's colour; the primary text colour unless set.
  void setLabelColor(std::optional<QColor> color);
  ToggleLook look() const;
  QRectF track() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void checkStateSet() override;
  void nextCheckState() override;

 private:
  double labelWidth() const;

  QFont m_font;
  std::optional<QColor> m_tint;
  std::optional<QColor> m_labelColor;
  double m_knob = 0;
  bool m_clicking = false;
  ValueAnimator m_animator;
  QPointer<FocusRing> m_ring;  // whole around the track, past the switch's own rectangle
};
