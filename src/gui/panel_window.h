#pragma once
// The panel where no system tray exists: an ordinary window, as wide as the panel and as tall as
// the panel where the screen leaves room for it and its frame, else shorter, its lists scrolling.
// It may be made shorter by hand, never taller than the panel. While nothing else could bring it
// back, closing it ends the program; once a tray holds the item, closing only closes it.
#include <QWidget>

class PanelWindow : public QWidget {
 public:
  explicit PanelWindow(QWidget* content);

  void setEndsProgram(bool ends) { m_endsProgram = ends; }
  bool endsProgram() const { return m_endsProgram; }
  // Shows the window to the user, as a later start of the program asks: minimised or not, it comes
  // back, in front.
  void present();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Tab with the focus nowhere yet starts where the panel is read from.
  bool focusNextPrevChild(bool next) override;
  void showEvent(QShowEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  // Keeps the window and its frame within the room the screen gives; its frame is not known before
  // the window manager has put one round it.
  void fit();

  bool m_endsProgram = true;
  bool m_framed = false;  // fitted once its frame was known
};
