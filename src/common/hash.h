#pragma once
// Feeds the fields of a record into one hash, in the order given, so that equal records hash
// equally and records that differ in one field rarely collide.
#include <cstddef>
#include <functional>
#include <optional>
#include <vector>

namespace hashing {

inline void combine(std::size_t& seed, std::size_t value) {
  seed ^= value + 0x9e3779b97f4a7c15ULL + (seed << 6) + (seed >> 2);
}

template <class T>
void feed(std::size_t& seed, const T& value) {
  combine(seed, std::hash<T>{}(value));
}

// A presence mark first, so that an absent value never hashes like a present one.
template <class T>
void feed(std::size_t& seed, const std::optional<T>& value) {
  combine(seed, value.has_value());
  if (value) feed(seed, *value);
}

// The count first, so that moving an element between two lists changes the hash.
template <class T>
void feed(std::size_t& seed, const std::vector<T>& values) {
  combine(seed, values.size());
  for (const T& value : values) feed(seed, value);
}

// One hash of all the values, fed in the order given.
template <class... Values>
std::size_t of(const Values&... values) {
  std::size_t seed = 0;
  (feed(seed, values), ...);
  return seed;
}

}  // namespace hashing
