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

// Renders the panel and the tour into the folder and ends the process. The pictures are not
// built yet: until they are, the application runs on as usual.
void run(Store& store, Updater& updater);

}  // namespace Snapshot
