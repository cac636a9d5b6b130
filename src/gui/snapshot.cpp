#include "gui/snapshot.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "gui/snapshot_script.h"

namespace Snapshot {

namespace {

std::unique_ptr<Script>& running() {
  static std::unique_ptr<Script> script;
  return script;
}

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

void run(Store& store, Updater& updater) {
  if (!folder) return;
  // A folder that cannot be made leaves every picture unwritten, and the run goes on.
  QDir().mkpath(QString::fromStdString(*folder));
  running() = std::make_unique<Script>(store, updater, *folder, Outlet{&print, &leave, {}});
  running()->start();
}

void stop() { running().reset(); }

}  // namespace Snapshot
