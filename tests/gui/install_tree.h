#pragma once
// The build tree installed into a prefix, as a packager would, stripped. One install at a time:
// every install of a tree writes its manifest into that tree.
#include "platform/spawn.h"

#include <string>

platform::SpawnResult installTree(const std::string& prefix);
