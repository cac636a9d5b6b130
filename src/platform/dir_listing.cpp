/*
 * Opens folders with O_NOFOLLOW so that no step below a given root follows a symbolic link, lists
 * entries by reading getdents64 buffers straight off the descriptor, and reads entry properties
 * with fstatat relative to that descriptor. Every Folder owns one descriptor, closed on
 * destruction or when move-assignment replaces it; a moved-from one holds -1. entries() rewinds
 * only after a first listing, which m_listed tracks. holds() compares the device and inode of a
 * named entry with those of an open folder.
 */
#include "platform/dir_listing.h"

#include "common/plain_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// EINTR from a signal retries; any other failure, such as ELOOP for a symbolic link or ENOTDIR,
// returns -1 with errno set.
int openRetrying(int at, const char* path) {
  int fd;
  do fd = ::openat(at, path, kFolderFlags);
  while (fd < 0 && errno == EINTR);
  return fd;
}

EntryType fromDirentType(unsigned char type) {
  switch (type) {
    case DT_DIR: return EntryType::directory;
    case DT_REG: return EntryType::regular;
    case DT_LNK: return EntryType::symlink;
    case DT_UNKNOWN: return EntryType::unknown;
    default: return EntryType::other;
  }
}

EntryType fromMode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryType::directory;
  if (S_ISREG(mode)) return EntryType::regular;
  if (S_ISLNK(mode)) return EntryType::symlink;
  return EntryType::other;
}

// name[2] is read only once name[1] is '.', so a one-character name is never read past its
// terminator.
bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Appends one getdents64 buffer's worth of entries.
void appendEntries(const char* buffer, long length, std::vector<DirEntry>& entries) {
  for (long offset = 0; offset < length;) {
    const auto* entry = reinterpret_cast<const struct dirent64*>(buffer + offset);
    // The offset advances before the dot check, so skipped entries still move on to the next
    // record.
    offset += entry->d_reclen;
    if (isDotOrDotDot(entry->d_name)) continue;
    entries.push_back({entry->d_name, fromDirentType(entry->d_type)});
  }
}

}  // namespace

std::optional<Folder> Folder::open(const std::string& path) {
  int fd = openRetrying(AT_FDCWD, path.c_str());
  if (fd < 0) return std::nullopt;
  return Folder(fd);
}

std::optional<Folder> Folder::openBelow(const std::string& root, const std::vector<std::string>& components) {
  int fd;
  do fd = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return std::nullopt;
  std::optional<Folder> folder = Folder(fd);
  for (const std::string& name : components) {
    // Each component must pass isPlainComponent before it is opened; one failure drops the whole
    // walk, and each earlier folder closes as folder is reassigned.
    if (!isPlainComponent(name)) return std::nullopt;
    folder = folder->child(name);
    if (!folder) return std::nullopt;
  }
  return folder;
}

std::optional<Folder> Folder::child(const std::string& name) const {
  int fd = openRetrying(m_fd, name.c_str());
  if (fd < 0) return std::nullopt;
  return Folder(fd);
}

std::optional<std::vector<DirEntry>> Folder::entries() {
  // A fresh folder is already at its start; saving the seek matters across thousands of folders.
  if (m_listed && ::lseek(m_fd, 0, SEEK_SET) < 0) return std::nullopt;
  m_listed = true;
  // Aligned for dirent64 because appendEntries reads the records in place through a cast.
  alignas(struct dirent64) char buffer[32768];
  std::vector<DirEntry> entries;
  for (;;) {
    ssize_t length = ::getdents64(m_fd, buffer, sizeof buffer);
    if (length < 0 && errno == EINTR) continue;
    if (length < 0) return std::nullopt;
    if (length == 0) return entries;
    appendEntries(buffer, length, entries);
  }
}

std::optional<FileInfo> Folder::info(const std::string& name) const {
  struct stat status;
  if (::fstatat(m_fd, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return std::nullopt;
  FileInfo info;
  info.type = fromMode(status.st_mode);
  // st_blocks counts 512-byte units whatever the device's block size; for example, 8 blocks give
  // 4096 bytes.
  info.allocated = status.st_blocks > 0 ? static_cast<std::uint64_t>(status.st_blocks) * 512 : 0;
  info.links = status.st_nlink;
  info.id = {static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
  return info;
}

std::optional<FileId> Folder::identity() const {
  struct stat status;
  if (::fstat(m_fd, &status) != 0) return std::nullopt;
  return FileId{static_cast<std::uint64_t>(status.st_dev), static_cast<std::uint64_t>(status.st_ino)};
}

bool holds(const Folder& parent, const std::string& name, const Folder& expected) {
  const std::optional<FileInfo> found = parent.info(name);
  const std::optional<FileId> wanted = expected.identity();
  return found && wanted && found->type == EntryType::directory && found->id == *wanted;
}

// The source is left holding -1, so its destructor closes nothing.
Folder::Folder(Folder&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_listed(std::exchange(other.m_listed, false)) {}

Folder& Folder::operator=(Folder&& other) noexcept {
  if (this != &other) {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = std::exchange(other.m_fd, -1);
    m_listed = std::exchange(other.m_listed, false);
  }
  return *this;
}

Folder::~Folder() {
  if (m_fd >= 0) ::close(m_fd);
}

}  // namespace platform
