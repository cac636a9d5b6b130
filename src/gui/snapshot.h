#pragma once
// The snapshot mode: "--snapshot FOLDER" names the folder at start, and the launch hook runs the
// script once the application is up.
#include <memory>
#include <string>

#include "tour/tray_item.h"

class Store;
class Updater;

namespace Snapshot {

class Script;

// Makes the folder and starts the script (gui/snapshot_script.h), which draws the panel and the
// tour into it, clicks the tray item that trayItem finds and ends the process; returns at
// once. The script runs while the result lives: dropped before the store and the updater go.
std::unique_ptr<Script> run(Store& store, Updater& updater, const std::string& folder,
                            TrayItemFinder trayItem);

// The script's end: flushes standard output and ends the process with status 0, running no
// destructor and no exit handler.
[[noreturn]] void leave();

}  // namespace Snapshot
