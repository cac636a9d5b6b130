#pragma once
// Which git program the disk cleanup runs.
#include <optional>
#include <string>

namespace Git {

// The first executable of the usual places for git; absent when there is none. Decided once, on
// first use; a git installed later is not noticed until the program restarts.
const std::optional<std::string>& path();

}  // namespace Git
