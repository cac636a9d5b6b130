#include "gui/panel_window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QScreen>
#include <QVBoxLayout>
#include <QWindow>

#include "controls/app_icon.h"
#include "controls/reading_order.h"
#include "gui/panel_placement.h"

PanelWindow::PanelWindow(QWidget* content) {
  setWindowTitle(QStringLiteral("tavlin"));
  setWindowIcon(appIcon());
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(content);
  // The content's own bounds: its width alone, which tiling compositors take for a window to
  // float, and at most the panel's height.
  layout->setSizeConstraint(QLayout::SetMinAndMaxSize);
  resize(content->sizeHint().expandedTo(content->minimumSize()).boundedTo(content->maximumSize()));
}

void PanelWindow::present() {
  setWindowState((windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  show();
  raise();
  activateWindow();
}

bool PanelWindow::focusNextPrevChild(bool next) {
  return focusNextInReadingOrder(*this, next);
}

void PanelWindow::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (m_endsProgram) QCoreApplication::quit();
}

void PanelWindow::showEvent(QShowEvent* event) {
  // Before it maps: as tall as the screen allows, wherever the window manager puts it.
  if (!event->spontaneous() && !m_framed && screen()) {
    const QRect room = panelRoom(*screen());
    resize(width(), fittedWindow(geometry(), {}, room, maximumHeight()).height());
  }
  QWidget::showEvent(event);
}

void PanelWindow::moveEvent(QMoveEvent* event) {
  QWidget::moveEvent(event);
  // A window manager moves the window into the frame it puts round it.
  if (!m_framed && windowHandle() && !windowHandle()->frameMargins().isNull()) fit();
}

void PanelWindow::fit() {
  m_framed = true;
  if (!screen()) return;
  const QRect room = panelRoom(*screen());
  const QRect fitted = fittedWindow(geometry(), windowHandle()->frameMargins(), room, maximumHeight());
  if (fitted != geometry()) setGeometry(fitted);
}
