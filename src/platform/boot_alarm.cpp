/*
 * Wraps a boot-time timerfd as an alarm: opening arms it for an absolute deadline on the clock
 * that keeps counting through suspend, taking reads whether it has fired, and closing releases it.
 */
#include "platform/boot_alarm.h"

#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace platform {

int openBootAlarm(std::chrono::nanoseconds deadline) {
  const int alarm = timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC);
  if (alarm < 0) return -1;
  // A deadline already passed (or zero, which would disarm the timer) fires at once.
  const long long at = std::max<long long>(deadline.count(), 1);
  itimerspec when{};
  when.it_value.tv_sec = static_cast<time_t>(at / 1'000'000'000);
  when.it_value.tv_nsec = static_cast<long>(at % 1'000'000'000);
  if (timerfd_settime(alarm, TFD_TIMER_ABSTIME, &when, nullptr) != 0) {
    ::close(alarm);
    return -1;
  }
  return alarm;
}

bool takeBootAlarm(int alarm) {
  std::uint64_t expirations = 0;
  // The timer is non-blocking, so before the deadline the read fails and this returns false.
  return ::read(alarm, &expirations, sizeof expirations) == static_cast<ssize_t>(sizeof expirations);
}

void closeBootAlarm(int alarm) {
  if (alarm >= 0) ::close(alarm);
}

}  // namespace platform
