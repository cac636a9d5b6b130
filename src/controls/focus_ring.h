#pragma once
// The ring that shows which control the keyboard is on. It is drawn by a widget of its own over
// the control, in the control's parent, so the ring is whole where it reaches past the control's
// rectangle. It shows only after real keyboard navigation: Qt also reports the focus that a
// removed or hidden control hands on as a Tab move, though no key was pressed.
#include <QPainterPath>
#include <QWidget>
#include <functional>

namespace keyboardFocus {

// Watches the application's key and mouse presses from now on; every focusable control calls it
// when it is made.
void watch();
// Whether Tab, Backtab or an arrow key was pressed since the last press of a mouse button.
bool navigating();

}  // namespace keyboardFocus

class FocusRing : public QWidget {
 public:
  // `shape`: the ring's path in the control's coordinates.
  FocusRing(QWidget& control, std::function<QPainterPath()> shape);

  // Shows or hides the ring and follows the control's place; the control calls it when its
  // focus or its shape changes.
  void showRing(bool shown);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();

  QWidget& m_control;
  std::function<QPainterPath()> m_shape;
  bool m_shown = false;
};
