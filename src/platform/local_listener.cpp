/*
 * Binds a non-blocking Unix stream socket at a path, sets it to mode 0600 and listens, recording
 * any failure as text instead of throwing. The socket file's inode is remembered so that the
 * destructor removes only the file it made. accept sorts each accept4 error into a kind the caller
 * can act on.
 */
#include "platform/local_listener.h"

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

// Connections the kernel keeps waiting for us; they cost no descriptor of ours.
constexpr int kBacklog = 64;

std::string reason(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

std::uint64_t inodeAt(const std::string& path) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0 || !S_ISSOCK(info.st_mode)) return 0;
  return info.st_ino;
}

}  // namespace

LocalListener::LocalListener(std::string path) : m_path(std::move(path)) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The path must leave room for its terminating NUL, which the memcpy copies too, so a path as
  // long as sun_path is refused.
  if (m_path.empty() || m_path.size() >= sizeof address.sun_path) {
    m_failure = "no socket path of that length";
    return;
  }
  std::memcpy(address.sun_path, m_path.c_str(), m_path.size() + 1);
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    m_failure = reason("socket");
    return;
  }
  // What a crashed copy left there goes; a folder stays, and binding fails.
  ::unlink(m_path.c_str());
  if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    m_failure = reason("bind");
    ::close(fd);
    return;
  }
  // The folder is private already; the socket itself says so too.
  if (::chmod(m_path.c_str(), 0600) != 0 || ::listen(fd, kBacklog) != 0) {
    m_failure = reason("listen");
    ::close(fd);
    ::unlink(m_path.c_str());
    return;
  }
  m_fd = fd;
  // Zero when lstat finds no socket at the path, and then the destructor removes nothing.
  m_inode = inodeAt(m_path);
}

LocalListener::~LocalListener() {
  if (m_fd < 0) return;
  ::close(m_fd);
  if (m_inode != 0 && inodeAt(m_path) == m_inode) ::unlink(m_path.c_str());
}

LocalListener::Accepted LocalListener::accept() {
  if (m_fd < 0) return {Accepted::Kind::broken};
  const int fd = ::accept4(m_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
  if (fd >= 0) return {Accepted::Kind::connection, fd};
  // On Linux EWOULDBLOCK has the same value as EAGAIN, so one case covers both.
  switch (errno) {
    case EAGAIN: return {Accepted::Kind::none};
    case EMFILE:
    case ENFILE:
    case ENOBUFS:
    case ENOMEM: return {Accepted::Kind::retryLater};
    case EINTR:
    case ECONNABORTED:
    case EPROTO:
    case EPERM: return {Accepted::Kind::skipped};
    default: return {Accepted::Kind::broken};
  }
}

void closeDescriptor(int fd) {
  if (fd >= 0) ::close(fd);
}

}  // namespace platform
