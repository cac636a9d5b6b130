#pragma once
// The panel where no system tray exists: an ordinary window. While nothing else could bring it
// back, closing it ends the program; once a tray holds the item, closing only closes it.
#include <QWidget>

class PanelWindow : public QWidget {
 public:
  explicit PanelWindow(QWidget* content);

  void setEndsProgram(bool ends) { m_endsProgram = ends; }
  bool endsProgram() const { return m_endsProgram; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Tab with the focus nowhere yet starts where the panel is read from.
  bool focusNextPrevChild(bool next) override;

 private:
  bool m_endsProgram = true;
};
