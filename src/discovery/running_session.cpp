#include "discovery/running_session.h"

#include <limits>

std::uint64_t RunningSession::memory() const {
  std::uint64_t total = process.memory;
  for (const Proc& proc : procs) total += proc.memory;
  return total;
}

// Exact for every pair of time stamps: whole seconds and the sub-second rests are subtracted
// apart, so neither the clock's tick count nor the result can overflow. A clock whose whole
// seconds could overflow saturates at the largest count; a negative difference gives 0.
std::optional<std::int64_t> RunningSession::idleSeconds(TimeStamp now) const {
  if (status.kind != Status::Kind::idle || !statusSince) return std::nullopt;
  using std::chrono::duration_cast;
  using std::chrono::seconds;
  auto nowSeconds = duration_cast<seconds>(now.time_since_epoch());
  auto sinceSeconds = duration_cast<seconds>(statusSince->time_since_epoch());
  auto nowRest = now.time_since_epoch() - nowSeconds;  // |rest| < 1 s, same sign as the stamp
  auto sinceRest = statusSince->time_since_epoch() - sinceSeconds;

  auto rest = nowRest - sinceRest;  // strictly between -2 s and 2 s
  std::int64_t carry = duration_cast<seconds>(rest).count();
  rest -= duration_cast<seconds>(rest);
  std::int64_t whole = 0;
  if (__builtin_sub_overflow(std::int64_t(nowSeconds.count()), std::int64_t(sinceSeconds.count()), &whole) ||
      __builtin_add_overflow(whole, carry, &whole))
    return nowSeconds > sinceSeconds ? std::numeric_limits<std::int64_t>::max() : 0;
  // Truncate toward zero: a positive whole with a negative rest is one second less.
  if (whole > 0 && rest.count() < 0) whole -= 1;
  return whole > 0 ? whole : 0;
}
