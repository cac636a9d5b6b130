#include "platform/file_start.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::optional<std::string> readFileStart(const std::string& path, std::size_t limit) {
  // O_NONBLOCK keeps a FIFO from stopping us before fstat can tell it is not a file.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return std::nullopt;
  }
  std::string content(limit, '\0');
  std::size_t filled = 0;
  while (filled < limit) {
    ssize_t count = ::read(fd, content.data() + filled, limit - filled);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) filled = 0;  // a half-read start is not trusted
    if (count <= 0) break;
    filled += static_cast<std::size_t>(count);
  }
  ::close(fd);
  content.resize(filled);
  return content;
}

}  // namespace platform
