#include "platform/atomic_file.h"

#include "common/path_text.h"
#include "platform/files.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kMostLinks = 40;  // as many as the kernel follows in one path

std::string errorText(int error) {
  return std::generic_category().message(error);
}

std::optional<std::string> writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return errorText(errno);
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return std::nullopt;
}

// Fills the open temporary file: content, permissions, then fsync, so that the rename only ever
// puts a complete file in place.
std::optional<std::string> fill(int fd, std::string_view content, mode_t mode) {
  if (std::optional<std::string> error = writeAll(fd, content)) return error;
  if (::fchmod(fd, mode) != 0) return errorText(errno);
  if (::fsync(fd) != 0) return errorText(errno);
  return std::nullopt;
}

mode_t modeFor(const std::string& target, mode_t newFileMode) {
  struct stat info {};
  if (::stat(target.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
  return newFileMode;
}

// The rename is durable only once the folder is synced. The new file is in place by then, so a
// folder that cannot be synced is no reason to report the write as failed.
void syncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::optional<std::string> linkedFile(const std::string& path) {
  std::string current = path;
  for (int hops = 0; hops <= kMostLinks; ++hops) {
    struct stat info {};
    if (::lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
    const std::string target = readLink(current);
    if (target.empty()) return current;
    current = target.front() == '/' ? target : parentFolder(current) + "/" + target;
  }
  return std::nullopt;
}

std::optional<std::string> writeFileAtomically(const std::string& path, std::string_view content, mode_t newFileMode) {
  const std::optional<std::string> target = linkedFile(path);
  if (!target) return "Could not write " + path + ": " + errorText(ELOOP);
  // A name of its own per write: writers that share one temporary name overwrite each other.
  std::string temporary = parentFolder(*target) + "/." + lastPathComponent(*target) + ".tmp-XXXXXX";
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
  if (fd < 0) return "Could not write " + *target + ": " + errorText(errno);
  std::optional<std::string> error = fill(fd, content, modeFor(*target, newFileMode));
  if (::close(fd) != 0 && !error) error = errorText(errno);
  if (!error && ::rename(temporary.c_str(), target->c_str()) != 0) error = errorText(errno);
  if (error) {
    ::unlink(temporary.c_str());
    return "Could not write " + *target + ": " + *error;
  }
  syncFolder(parentFolder(*target));
  return std::nullopt;
}

}  // namespace platform
