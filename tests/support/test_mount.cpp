#include "support/test_mount.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <unistd.h>
#include <utility>

TestMount TestMount::bind(const std::string& source, const std::string& target) {
  return fromCall(::mount(source.c_str(), target.c_str(), nullptr, MS_BIND, nullptr), "bind", target);
}

TestMount TestMount::tmpfs(const std::string& target) {
  return fromCall(::mount("tavlin-test", target.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m,mode=0777"), "tmpfs",
              target);
}

TestMount TestMount::fromCall(int result, const char* kind, const std::string& target) {
  TestMount mount;
  if (result != 0) {
    mount.m_failure = std::string(kind) + " mount at " + target + " failed: " + std::strerror(errno);
    return mount;
  }
  mount.m_target = target;
  // Held open so that the mount can be found again even when the code under test moved it.
  mount.m_root = ::open(target.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  return mount;
}

TestMount::TestMount(TestMount&& other) noexcept
    : m_target(std::exchange(other.m_target, {})),
      m_root(std::exchange(other.m_root, -1)),
      m_failure(std::move(other.m_failure)) {}

TestMount::~TestMount() {
  if (m_target.empty()) return;
  const std::string where = m_root >= 0 ? "/proc/self/fd/" + std::to_string(m_root) : m_target;
  // Lazily, so that it goes even while something in it is still open (our own descriptor too).
  ::umount2(where.c_str(), MNT_DETACH);
  if (m_root >= 0) ::close(m_root);
}
