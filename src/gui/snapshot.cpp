#include "gui/snapshot.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "controls/qt_text.h"
#include "gui/snapshot_script.h"

namespace Snapshot {

namespace {

void print(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
}

}  // namespace

// Scans and measurements may still run on the worker pool, holding the store's collaborators:
// the process leaves without running a destructor under them.
void leave() {
  std::fflush(stdout);
  std::quick_exit(0);
}

std::unique_ptr<Script> run(Store& store, Updater& updater, const std::string& folder,
                            TrayItemFinder trayItem) {
  // A folder that cannot be made leaves every picture unwritten, and the run goes on.
  QDir().mkpath(toQString(folder));
  auto script = std::make_unique<Script>(store, updater, folder, Outlet{&print, &leave, {}, std::move(trayItem)});
  script->start();
  return script;
}

}  // namespace Snapshot
