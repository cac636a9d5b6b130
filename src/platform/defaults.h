#pragma once
// The user defaults: one JSON object in a file. Reads take no lock and never write: every set
// replaces the whole file at once (platform/atomic_file.h). Writers take a process lock and an
// flock, each for a bounded time. A file that does not parse reads as empty and is moved aside by
// the next write, never silently overwritten.
#include "common/json_fwd.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class Defaults {
 public:
  // How long a write waits for another writer before it gives up.
  static constexpr std::chrono::milliseconds kLockWait{5000};

  explicit Defaults(std::string path, std::chrono::milliseconds lockWait = kLockWait);

  // $XDG_CONFIG_HOME/tavlin/defaults.json (default ~/.config); made on first use, never destroyed.
  static Defaults& standard();

  std::optional<json::Value> get(const std::string& key) const;
  std::optional<std::int64_t> integer(const std::string& key) const;
  std::optional<bool> boolean(const std::string& key) const;
  std::optional<std::string> string(const std::string& key) const;

  // Absent on success, else why the value could not be written. A value equal to the stored one
  // writes nothing.
  std::optional<std::string> set(const std::string& key, json::Value value);
  std::optional<std::string> remove(const std::string& key);

  const std::string& path() const { return m_path; }

 private:
  // Runs edit on the stored object under both locks and writes the result when edit says it
  // changed something.
  std::optional<std::string> change(const std::function<bool(json::Value& object)>& edit);

  std::string m_path;
  std::chrono::milliseconds m_lockWait;
  std::timed_mutex m_writing;  // one writer of this process at a time
};

}  // namespace platform
