#pragma once
// Sizes the tests write figures in.
#include <cstdint>

inline constexpr std::uint64_t kMiB = 1024 * 1024;
