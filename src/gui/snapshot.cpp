#include "gui/snapshot.h"

namespace Snapshot {

void run(Store&, Updater&) {}

}  // namespace Snapshot
