#pragma once
// Facts about our own process that the application needs when it runs as a tray program.
#include <chrono>
#include <string>

namespace platform {

// The executable we run from (/proc/self/exe), without the kernel's " (deleted)" suffix that an
// upgrade in place leaves; empty when it cannot be read.
std::string ownExecutable();
// Time since boot on a clock that keeps counting while the machine sleeps (CLOCK_BOOTTIME).
std::chrono::nanoseconds sinceBoot();

}  // namespace platform
