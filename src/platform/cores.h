#pragma once
// How much parallel work is worth starting.
namespace platform {

// Processors this process may run on (its affinity mask, so taskset is honoured), at least 1.
unsigned usableCores();

}  // namespace platform
