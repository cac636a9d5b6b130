#pragma once
// One running copy of the tray application per user and settings folder: an exclusive flock on a
// file in the user's private runtime folder, held for as long as the copy runs. The kernel lets go
// of it when the copy ends, however it ends, so a copy that crashed never keeps the place.
#include <cstdint>
#include <string>

namespace platform {

// The user's folder for sockets and locks, the same for every start: `xdgRuntimeDir` when it is a
// private folder of the user's; else <tmp>/tavlin-<uid>, made when missing; else, when that cannot
// be trusted (another user's folder or a link in its place, one that others may write to),
// <cacheFolder>/tavlin, made when missing. Empty when none of them is the user's alone.
std::string runtimeFolder(const char* xdgRuntimeDir, std::uint32_t uid, const std::string& cacheFolder,
                          const std::string& tmp = "/tmp");
// For this process: $XDG_RUNTIME_DIR, our uid, our cache folder (platform/user.h), /tmp.
std::string runtimeFolder();

class InstanceLock {
 public:
  enum class State { taken, heldElsewhere, unavailable };

  // Tries once, without waiting: a regular file at path (made when missing, never through a link).
  explicit InstanceLock(const std::string& path);
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  State state() const { return m_state; }

 private:
  int m_fd = -1;
  State m_state = State::unavailable;
};

}  // namespace platform
