#pragma once
// The user defaults: one JSON object in a file, every set written at once (temp, fsync, rename)
// under a process lock and flock, so several threads and two processes can share it. A file that
// does not parse is moved aside, never silently overwritten.
#include "common/json.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class Defaults {
 public:
  explicit Defaults(std::string path);

  // $XDG_CONFIG_HOME/tavlin/defaults.json (default ~/.config); made on first use, never destroyed.
  static Defaults& standard();

  std::optional<json::Value> get(const std::string& key) const;
  std::optional<std::int64_t> integer(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  std::optional<std::string> string(const std::string& key) const;

  // Absent on success, else why the value could not be written.
  std::optional<std::string> set(const std::string& key, json::Value value);
  std::optional<std::string> remove(const std::string& key);

  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
  mutable std::mutex m_mutex;
};

}  // namespace platform
