#pragma once
// The ring that shows which control the keyboard is on. It is drawn by a widget of its own over
// the control, placed above everything in the control's window, or in the scrolled content the
// control moves with, so that no row, card or box the control sits in cuts the ring where it
// reaches past the control's rectangle; only a scroll area's edge does, as it cuts the control.
// It shows only after real keyboard navigation: Qt also reports the focus that a removed or
// hidden control hands on as a Tab move, though no key was pressed. A press of a mouse button
// hides it until the keyboard moves the focus again.
//
// While its ring shows, a button also clicks on Return and Enter (Space it takes by itself): the
// control the user can see they are on answers the key before the window's own shortcuts do.
#include <QPainterPath>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

namespace keyboardFocus {

// Watches the application's key and mouse presses from now on; every ring calls it when made.
void watch();
// Whether Tab, Backtab or an arrow key was pressed since the last press of a mouse button.
bool navigating();

}  // namespace keyboardFocus

// How far a ring around a control's outline stands off it.
inline constexpr double kFocusRingGap = 1.5;

class FocusRing : public QWidget {
 public:
  // `shape`: the ring's path in the control's coordinates. The ring goes when the control does.
  FocusRing(QWidget& control, std::function<QPainterPath()> shape);

  // The control has the focus and got it from the keyboard.
  bool shown() const { return m_keyboard && m_control && m_control->hasFocus(); }
  // Places the ring again; the control calls it when its shape changes.
  void follow();
  const QWidget* control() const { return m_control; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void focusChanged(QEvent* event);
  bool takesKey(QEvent* event) const;
  void showRing();
  // While the ring shows, it follows the widgets between the control and the ring's host.
  void watchBetween(QWidget* host);

  QPointer<QWidget> m_control;
  std::function<QPainterPath()> m_shape;
  std::vector<QPointer<QWidget>> m_between;  // the control's ancestors up to the host, watched
  bool m_keyboard = false;  // the last focus came from the keyboard
  QObject* m_presses;       // hides the ring at a press of a mouse button
};

// The ring around a control drawn as a capsule over its whole rectangle.
std::function<QPainterPath()> capsuleRing(const QWidget& control);

