#pragma once
// An alarm on the sleep clock (CLOCK_BOOTTIME), as a file descriptor that becomes readable when
// the clock reaches a deadline, also when the machine slept on the way. An event loop watches it.
#include <chrono>

namespace platform {

// A non-blocking, close-on-exec descriptor; -1 when the kernel offers no such timer.
int openBootAlarm(std::chrono::nanoseconds deadline);
// Takes the expiry off a readable alarm; false when it has not gone off yet.
bool takeBootAlarm(int alarm);
void closeBootAlarm(int alarm);

}  // namespace platform
