#include "gui/panel_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QVBoxLayout>

#include "controls/app_icon.h"
#include "controls/reading_order.h"

PanelWindow::PanelWindow(QWidget* content) {
  setWindowTitle(QStringLiteral("tavlin"));
  setWindowIcon(appIcon());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  layout->setSizeConstraint(QLayout::SetFixedSize);
}

bool PanelWindow::focusNextPrevChild(bool next) {
  return focusNextInReadingOrder(*this, next);
}

void PanelWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (m_endsProgram) QCoreApplication::quit();
}
