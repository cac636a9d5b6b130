/*
 * Flushes stdio, points the standard streams at /dev/null with dup2, then walks /proc/self/fd and
 * shuts down each descriptor that is a socket. The flush comes first so buffered output still
 * reaches its old destination.
 */
#include "platform/hang_up.h"

#include "common/text.h"

#include <cstdio>
#include <optional>
#include <initializer_list>
#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

void quietStandardStreams() {
  std::fflush(nullptr);
  const int nothing = ::open("/dev/null", O_RDWR | O_CLOEXEC);
  if (nothing < 0) return;
  for (int stream : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) ::dup2(nothing, stream);
  ::close(nothing);
}

void shutDownSockets() {
  DIR* open = ::opendir("/proc/self/fd");
  if (!open) return;
  const int own = ::dirfd(open);
  while (const dirent* entry = ::readdir(open)) {
    const std::optional<int> fd = readNumber<int>(entry->d_name);
    // The listing's own descriptor is skipped, and "." and ".." yield no number.
    if (!fd || *fd == own) continue;
    struct stat info {};
    if (::fstat(*fd, &info) == 0 && S_ISSOCK(info.st_mode)) ::shutdown(*fd, SHUT_RDWR);
  }
  ::closedir(open);
}

}  // namespace

void hangUp() {
  quietStandardStreams();
  shutDownSockets();
}

}  // namespace platform
