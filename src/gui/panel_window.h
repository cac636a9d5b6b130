#pragma once
// The panel where no system tray exists: an ordinary window, shown at start. Nothing else could
// bring it back, so closing it ends the program.
#include <QWidget>

class PanelWindow : public QWidget {
 public:
  explicit PanelWindow(QWidget* content);

 protected:
  void closeEvent(QCloseEvent* event) override;
};
