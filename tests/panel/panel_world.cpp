/*
 * Gives widget tests a started store with a bridge, plus the few input and picture moves they
 * make. Constructing a PanelWorld only makes sure the GUI application exists. start() runs the
 * harness's store, builds an updater and a StoreBridge over it, and settles, so bridge() is usable
 * only after start(). settle() drains the harness executor and then delivers Qt's posted and
 * pending events, which lets a store change reach the widgets. The free helpers send synthetic
 * mouse and enter/leave events straight to a widget, and lay a page out 480 wide.
 */
#include "panel_world.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QEnterEvent>
#include <QMouseEvent>

#include "common/path_text.h"
#include "controls/theme.h"
#include "controls/widget_picture.h"
#include "support/gui/gui_app.h"

PanelWorld::PanelWorld() {
  ensureGuiApp();
}

// The bridge, built over the harness's store, is released before the harness stops.
PanelWorld::~PanelWorld() {
  m_bridge.reset();
  harness.stop();
}

Store& PanelWorld::start() {
  Store& store = harness.start();
  m_updater = std::make_unique<Updater>(nullptr, nullptr, [] {});
  m_bridge = std::make_unique<StoreBridge>(store, *m_updater);
  settle();
  return store;
}

void PanelWorld::settle() {
  // The test fails whenever the executor's drain returns false.
  EXPECT_TRUE(harness.executor.drain());
  QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
}

void PanelWorld::rescan() {
  store().refresh();
  settle();
}

void PanelWorld::showActive(QWidget& window) {
  window.show();
  QApplication::setActiveWindow(&window);
  settle();
  if (QWidget* first = QApplication::focusWidget()) first->clearFocus();
}

void click(QWidget& widget, QPoint at) {
  // (-1, -1) stands for the default. For a 100 x 20 widget, rect().center() gives (49, 9).
  if (at == QPoint(-1, -1)) at = widget.rect().center();
  const QPointF local(at), global(widget.mapToGlobal(at));
  QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &press);
  // The release reports no buttons held, since the left one has just come up.
  QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(&widget, &release);
}

void hover(QWidget& widget, bool inside) {
  if (inside) {
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), widget.mapToGlobal(QPointF(1, 1)));
    QApplication::sendEvent(&widget, &enter);
  } else {
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&widget, &leave);
  }
}

void layOutPage(QWidget& page, int height) {
  page.resize(480, height);
  renderWidget(page, 1);
}

void picture(QWidget& page, const std::string& name, int height) {
  layOutPage(page, height);
  const QString folder = qEnvironmentVariable("TAVLIN_PICTURES");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  const QPalette before = page.palette();
  for (const Appearance appearance : {Appearance::Light, Appearance::Dark}) {
    page.setPalette(paletteFor(appearance));
    // Auto-fill makes the palette's background part of the picture. It stays on after the palette
    // is restored.
    page.setAutoFillBackground(true);
    const QString path = folder + "/" + QString::fromStdString(name) +
                         (appearance == Appearance::Light ? "-light.png" : "-dark.png");
    EXPECT_EQ(saveWidgetPng(page, path, 2), std::nullopt);
  }
  page.setPalette(before);
}

Proc withWorktree(Proc proc, const std::string& root, const std::string& name) {
  Worktree worktree;
  worktree.root = root;
  worktree.name = name;
  proc.worktree = worktree;
  return proc;
}

SessionGroup makeGroup(const std::string& session, std::vector<Proc> procs, std::optional<std::string> title) {
  SessionGroup group;
  group.sessionID = session;
  // The id is the session and the first proc's worktree root, joined by a newline. With no procs
  // or no worktree the root is empty, so the id is "s\n".
  group.id = session + "\n" + (procs.empty() || !procs.front().worktree ? "" : procs.front().worktree->root);
  group.project = "shop";
  group.title = std::move(title);
  if (!procs.empty()) group.worktree = procs.front().worktree;
  group.procs = std::move(procs);
  return group;
}
