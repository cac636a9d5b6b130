#pragma once
// A store in a fixed state with the bridge the panel's widgets listen to, and the few moves a
// widget test makes: settle the store's work and the bridge's queued change, click, hover, and
// keep a picture of a page when TAVLIN_PICTURES names a folder.
#include <QWidget>
#include <memory>
#include <string>

#include "app/updater.h"
#include "panel/transitions.h"
#include "bridge/store_bridge.h"
#include "support/store_harness.h"

class PanelWorld {
 public:
  PanelWorld();
  ~PanelWorld();

  // Starts the store and runs its first scan over `harness`'s made-up world.
  Store& start();
  Store& store() { return harness.store(); }
  StoreBridge& bridge() { return *m_bridge; }
  // Runs the store's queued work and delivers the bridge's change.
  void settle();
  // Scans again (the store publishes the harness's current table).
  void rescan();
  // Shows `window` as the active window, settled, with nothing focused: a window hands its first
  // control the focus on its own, no key pressed.
  void showActive(QWidget& window);

  StoreHarness harness;

 private:
  std::unique_ptr<Updater> m_updater;
  std::unique_ptr<StoreBridge> m_bridge;
};

// A press and release of the left button at `at` (the widget's centre by default).
void click(QWidget& widget, QPoint at = QPoint(-1, -1));
void hover(QWidget& widget, bool inside);
// Lays the widget out at the panel's page size (480 wide) and, when TAVLIN_PICTURES is set, writes
// it there as <name>-light.png and <name>-dark.png at scale 2.
void picture(QWidget& page, const std::string& name, int height = 440);
// A list change's length, in the milliseconds of the animation clock.
inline constexpr int kListMs = static_cast<int>(kListAnimationSeconds * 1000);

// The page laid out at the panel's page size without a picture.
void layOutPage(QWidget& page, int height = 440);

Proc withWorktree(Proc proc, const std::string& root, const std::string& name);
SessionGroup makeGroup(const std::string& session, std::vector<Proc> procs, std::optional<std::string> title = {});
