/*
 * Picks the per-user runtime folder from three places in order of preference, and takes a
 * non-blocking exclusive flock on a file there. The lock lasts exactly as long as the
 * InstanceLock's open descriptor.
 */
#include "platform/instance_lock.h"

#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/private_folder.h"
#include "platform/user.h"

namespace platform {

std::string runtimeFolder(const char* xdgRuntimeDir, std::uint32_t uid, const std::string& cacheFolder,
                          const std::string& tmp) {
  if (xdgRuntimeDir && xdgRuntimeDir[0] == '/' && isPrivateFolder(xdgRuntimeDir, uid)) return xdgRuntimeDir;
  // For uid 1000 with the default tmp this tries /tmp/tavlin-1000; an empty answer means that
  // folder could not be made or trusted.
  if (std::string folder = ownPrivateFolder(tmp + "/tavlin-" + std::to_string(uid), uid); !folder.empty())
    return folder;
  // Anyone may take that name in /tmp first; the user's cache folder is the user's to make.
  if (cacheFolder.empty() || cacheFolder.front() != '/') return {};
  ::mkdir(cacheFolder.c_str(), 0700);
  return ownPrivateFolder(cacheFolder + "/tavlin", uid);
}

std::string runtimeFolder() {
  return runtimeFolder(std::getenv("XDG_RUNTIME_DIR"), ::getuid(), cacheFolder());
}

InstanceLock::InstanceLock(const std::string& path) {
  m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  if (m_fd < 0) return;
  struct stat info {};
  if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) return;
  int result;
  do {
    result = ::flock(m_fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  // EWOULDBLOCK means another descriptor holds the lock; any other error, like a failed open or a
  // file that is not regular, leaves the state unavailable.
  if (result == 0)
    m_state = State::taken;
  else if (errno == EWOULDBLOCK)
    m_state = State::heldElsewhere;
}

InstanceLock::~InstanceLock() {
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace platform
