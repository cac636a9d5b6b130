#pragma once
// A small on/off switch without a label (26 × 15 points): a capsule track, accent-filled while on,
// with a white knob. Only a click changes it and reports the new value; setting it from the store
// reports nothing, so showing a value never writes it back.
#include <QAbstractButton>

class ToggleSwitch : public QAbstractButton {
  Q_OBJECT

 public:
  explicit ToggleSwitch(QWidget* parent = nullptr);
  QSize sizeHint() const override;
  // Shows a value without reporting it.
  void setOn(bool on);
  bool isOn() const { return isChecked(); }

 signals:
  // The user flipped it.
  void switched(bool on);

 protected:
  void paintEvent(QPaintEvent* event) override;
};
