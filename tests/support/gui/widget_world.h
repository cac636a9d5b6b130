#pragma once
// A store over a made-up world, an updater over a scripted update framework and the bridge that
// the tour and the Settings and About tabs listen to, with an application object for the widgets
// (off screen, no animation); and the checks those widget tests share.
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "support/gui/gui_app.h"
#include "support/store_harness.h"

#include <QWidget>

struct ScriptedFramework : UpdateFramework {
  bool checks = false;     // a check can start now
  bool automatic = true;   // the framework's automatic-check setting
  int checkRuns = 0;
  std::function<void(bool)> changed;

  bool canCheck() const override { return checks; }
  void observeCanCheck(std::function<void(bool)> observer) override { changed = std::move(observer); }
  void checkForUpdates() override { ++checkRuns; }
  bool automaticallyChecks() const override { return automatic; }
  void setAutomaticallyChecks(bool on) override { automatic = on; }
};

class WidgetWorld {
 public:
  // `prepare` sets the world up before the store starts (stored settings, say).
  explicit WidgetWorld(const std::function<void(StoreHarness&)>& prepare = {}, bool withFramework = true);
  ~WidgetWorld();

  Store& store() { return world.store(); }
  // Runs what the store queued, then hands the bridge's gathered change to the widgets.
  void settle();
  // Leftovers of one closed session: `count` processes holding `memory` bytes in all.
  void leftovers(int count, std::uint64_t memory);

  StoreHarness world;
  ScriptedFramework* framework = nullptr;  // owned by the updater
  std::unique_ptr<Updater> updater;
  std::unique_ptr<StoreBridge> bridge;
};

// Writes the widget's picture at scale 2 as NAME.png into the folder named by TAVLIN_PICTURES;
// nothing when it is unset.
void writePicture(QWidget& widget, const QString& name);
// The widget's descendants of one type, in creation order. (Our widgets carry no meta-object of
// their own, so findChildren cannot tell them apart.)
template <class W>
std::vector<W*> descendants(const QWidget& widget) {
  std::vector<W*> found;
  for (QWidget* child : widget.findChildren<QWidget*>())
    if (auto* match = dynamic_cast<W*>(child)) found.push_back(match);
  return found;
}

// Every text inside the widget shows whole: as wide and as tall as its lines.
void expectNothingCut(QWidget& widget);
// Lays a widget out at its size (its size hint when none was set), shown off screen, as a
// picture would draw it.
void layOut(QWidget& widget);
