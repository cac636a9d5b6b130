#pragma once
// A filled circle: a session's status, the mark of the tour's live line.
#include <QWidget>

#include "controls/ink.h"

class Dot : public QWidget {
 public:
  Dot(Ink ink, int diameter, QWidget* parent = nullptr);
  void setInk(Ink ink, double opacity = 1);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Ink m_ink;
  double m_opacity = 1;
};
