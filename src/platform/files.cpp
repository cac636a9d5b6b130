/*
 * Answers small questions about files through stat, lstat and fstat. Whole small regular files are
 * read by checking type and size both before opening and again on the open descriptor, with the
 * read itself bounded by the same cap. readSmallFileIn works relative to a Folder's descriptor,
 * never through a link at the name.
 */
#include "platform/files.h"

#include <cerrno>
#include <filesystem>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

// st_size is checked for a negative value before the cast, so the cast cannot turn it into a huge
// size.
bool isSmallRegular(const struct stat& info, std::size_t cap) {
  return S_ISREG(info.st_mode) && info.st_size >= 0 && static_cast<std::size_t>(info.st_size) <= cap;
}

// Reads to the end, refusing to go past cap so that a file growing under us stays bounded.
std::optional<std::string> readAll(int fd, std::size_t cap) {
  std::string content;
  char buffer[4096];
  for (;;) {
    ssize_t count = ::read(fd, buffer, sizeof buffer);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    if (count == 0) return content;
    // Checked before appending: with cap 100 and a file grown to 150 bytes since the size check,
    // the first read returns 150, 150 > 100, and the result is absent.
    if (content.size() + static_cast<std::size_t>(count) > cap) return std::nullopt;
    content.append(buffer, static_cast<std::size_t>(count));
  }
}

}  // namespace

std::optional<std::string> readSmallFile(const std::string& path, std::size_t cap) {
  // The first check spares opening a FIFO or a device at all; O_NONBLOCK and the second check
  // cover a file swapped in between.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !isSmallRegular(info, cap)) return std::nullopt;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) return std::nullopt;
  std::optional<std::string> content;
  if (::fstat(fd, &info) == 0 && isSmallRegular(info, cap)) content = readAll(fd, cap);
  ::close(fd);
  return content;
}

std::optional<SmallFile> readSmallFileIn(const Folder& folder, const std::string& name, std::size_t cap) {
  struct stat info {};
  if (::fstatat(folder.descriptor(), name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0 || !isSmallRegular(info, cap))
    return std::nullopt;
  int fd = ::openat(folder.descriptor(), name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY | O_NOFOLLOW);
  if (fd < 0) return std::nullopt;
  std::optional<SmallFile> file;
  // The identity comes from fstat on the descriptor that was read, not from the earlier fstatat,
  // so it belongs to the content even if the name was replaced in between.
  if (::fstat(fd, &info) == 0 && isSmallRegular(info, cap))
    if (auto content = readAll(fd, cap))
      file = SmallFile{std::move(*content), FileId{static_cast<std::uint64_t>(info.st_dev),
                                                   static_cast<std::uint64_t>(info.st_ino)}};
  ::close(fd);
  return file;
}

std::string readLink(const std::string& path) {
  return readLinkAt(AT_FDCWD, path.c_str());
}

std::string readLinkAt(int folder, const char* name) {
  std::string target(4096, '\0');
  for (int attempt = 0; attempt < 2; ++attempt) {
    const ssize_t length = ::readlinkat(folder, name, target.data(), target.size());
    if (length < 0) return {};
    // A length equal to the buffer may mean the text was cut: a 5000-byte target fills the 4096
    // bytes, and the second attempt with 65536 bytes returns it whole; a target filling that too
    // gives empty.
    if (static_cast<std::size_t>(length) < target.size()) {
      // Exactly as long as the target: a scan keeps one for each listed process.
      return target.substr(0, static_cast<std::size_t>(length));
    }
    target.resize(target.size() * 16);  // possibly cut short: try once more with room to spare
  }
  return {};
}

std::optional<FileId> identityOf(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

bool exists(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

bool isRealFolder(const std::string& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::optional<std::chrono::system_clock::time_point> modificationTime(const std::string& path) {
  std::error_code error;
  auto time = std::filesystem::last_write_time(path, error);
  if (error) return std::nullopt;
  // file_clock is not system_clock, so the time goes through to_sys and is then cast to
  // system_clock's own duration.
  return std::chrono::time_point_cast<std::chrono::system_clock::duration>(std::chrono::file_clock::to_sys(time));
}

}  // namespace platform
