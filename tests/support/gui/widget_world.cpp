/*
 * Builds a store over StoreHarness, an Updater with an optional ScriptedFramework and a
 * StoreBridge for widget tests, plus helpers that lay out, save and check widgets. The constructor
 * order matters: the application comes first, prepare runs before the store starts, and the bridge
 * comes last because it is built from the store and the updater. settle() carries queued work
 * through to the widgets.
 */
#include "support/gui/widget_world.h"

#include <QCoreApplication>
#include <QDir>
#include <QLayout>
#include <QWidget>
#include <gtest/gtest.h>

#include "controls/text_view.h"
#include "controls/widget_picture.h"

WidgetWorld::WidgetWorld(const std::function<void(StoreHarness&)>& prepare, bool withFramework) {
  ensureGuiApp();
  // prepare runs before world.start(), so what it sets up is what the store finds when it starts.
  if (prepare) prepare(world);
  std::unique_ptr<ScriptedFramework> scripted;
  if (withFramework) {
    scripted = std::make_unique<ScriptedFramework>();
    // The raw pointer is taken before the unique_ptr moves into the Updater; without a framework
    // it stays null.
    framework = scripted.get();
  }
  world.start();
  updater = std::make_unique<Updater>(std::move(scripted), nullptr, [] {});
  bridge = std::make_unique<StoreBridge>(world.store(), *updater);
}

WidgetWorld::~WidgetWorld() {
  // Deliver what is still queued while the bridge exists, so nothing is left for a later test.
  QCoreApplication::sendPostedEvents();
}

void WidgetWorld::settle() {
  // Both executor queues run first, then Qt's posted events, so what the store's work posted
  // reaches the widgets in the same call.
  world.executor.drain();
  QCoreApplication::sendPostedEvents();
}

void WidgetWorld::leftovers(int count, std::uint64_t memory) {
  world.procs.clear();
  for (int i = 0; i < count; ++i)
    world.procs.push_back(makeProc(4000 + i, "closed-session", false, 600, i == 0 ? memory : 0));
  store().refresh();
  settle();
}

void layOut(QWidget& widget) {
  if (!widget.testAttribute(Qt::WA_Resized)) widget.resize(widget.sizeHint());
  if (!widget.isVisible()) {
    // WA_DontShowOnScreen before show() keeps the widget off screen while it still counts as shown
    // for layout and painting.
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.show();
  }
  QCoreApplication::sendPostedEvents();
  if (widget.layout()) widget.layout()->activate();
}

void writePicture(QWidget& widget, const QString& name) {
  const QString folder = qEnvironmentVariable("TAVLIN_PICTURES");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  EXPECT_EQ(saveWidgetPng(widget, folder + "/" + name + ".png", 2), std::nullopt);
}

void expectNothingCut(QWidget& widget) {
  for (QWidget* child : widget.findChildren<QWidget*>()) {
    const auto* text = dynamic_cast<TextView*>(child);
    if (!text || !text->isVisibleTo(&widget)) continue;
    const TextLines lines = text->lines(text->width());
    // The 0.5 allows for fractional line sizes measured against the widget's whole-pixel size.
    EXPECT_GE(text->height() + 0.5, lines.height) << text->text().toStdString();
    EXPECT_GE(text->width() + 0.5, lines.width) << text->text().toStdString();
  }
}
