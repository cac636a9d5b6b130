#pragma once
// The snapshot mode's hooks: "--snapshot FOLDER" sets the folder at start, and the launch hook
// runs the mode once the application is up.
#include <optional>
#include <string>

class Store;
class Updater;

namespace Snapshot {

// Absent unless "--snapshot" named a folder; kept for the life of the process.
inline std::optional<std::string> folder;

// Makes the folder and starts the script (gui/snapshot_script.h), which draws the panel and the
// tour into it and ends the process; returns at once. Nothing when no folder is set.
void run(Store& store, Updater& updater);

// Drops a script that still runs (the application quits before it ended), before the store and
// the updater go.
void stop();

// The script's end: flushes standard output and ends the process with status 0, running no
// destructor and no exit handler.
[[noreturn]] void leave();

}  // namespace Snapshot
