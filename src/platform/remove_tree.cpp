#include "platform/remove_tree.h"

#include "common/plain_path.h"

#include <cerrno>
#include <cstdint>
#include <dirent.h>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// One descriptor stays open per level: a tree deeper than this (no tool makes one) is refused
// below that depth rather than running the process out of descriptors.
constexpr std::size_t kDeepest = 512;

// An open descriptor that closes itself.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value) : fd(value) {}
  Descriptor(Descriptor&& other) noexcept : fd(other.fd) { other.fd = -1; }
  Descriptor& operator=(Descriptor&&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

std::string failure(const std::string& path, int error) {
  return "Could not delete " + path + ": " + std::generic_category().message(error);
}

// The mount an entry lies on. A bind mount of a folder of the same file system shares its
// device, so the mount's own ID tells them apart where the kernel gives one.
struct Mount {
  dev_t device = 0;
  std::optional<std::uint64_t> id;
  bool root = false;  // the entry is itself a mount point
};

// Read from the kernel's cached attributes: a file system that does not answer is never asked.
std::optional<Mount> mountOf(int folder, const char* name, int flags) {
  struct statx info {};
  if (::statx(folder, name, flags | AT_SYMLINK_NOFOLLOW | AT_STATX_DONT_SYNC, STATX_TYPE | STATX_MNT_ID, &info) != 0)
    return std::nullopt;
  Mount mount;
  mount.device = makedev(info.stx_dev_major, info.stx_dev_minor);
  if (info.stx_mask & STATX_MNT_ID) mount.id = info.stx_mnt_id;
  mount.root = (info.stx_attributes_mask & STATX_ATTR_MOUNT_ROOT) && (info.stx_attributes & STATX_ATTR_MOUNT_ROOT);
  return mount;
}

// Keeps the first failure of a deletion that goes on past it; never leaves the item's mount.
struct Outcome {
  Mount mount;  // the mount of the folder that holds the item
  const OpeningFolder& opening;
  std::optional<std::string> first;
  void fail(const std::string& path, int error) {
    if (!first) first = failure(path, error);
  }
  void fail(const std::string& path, const std::string& why) {
    if (!first) first = "Could not delete " + path + ": " + why;
  }
  bool staysOn(const Mount& other) const {
    return !other.root && other.device == mount.device && (!other.id || !mount.id || *other.id == *mount.id);
  }
};

// Whether the entry lies on the item's mount; notes a failure when it does not or cannot be told,
// and nothing when it is gone.
bool onItsMount(int folder, const char* name, int flags, const std::string& path, Outcome& outcome) {
  auto mount = mountOf(folder, name, flags);
  if (!mount) {
    if (errno != ENOENT) outcome.fail(path, errno);
    return false;
  }
  if (outcome.staysOn(*mount)) return true;
  outcome.fail(path, "another file system is mounted there");
  return false;
}

std::optional<std::vector<std::string>> plainComponents(const std::string& relative) {
  std::vector<std::string> parts;
  std::size_t begin = 0;
  for (;;) {
    std::size_t end = relative.find('/', begin);
    std::string part = relative.substr(begin, end - begin);
    if (!isPlainComponent(part)) return std::nullopt;
    parts.push_back(std::move(part));
    if (end == std::string::npos) return parts;
    begin = end + 1;
  }
}

bool isLink(int folder, const std::string& name) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(info.st_mode);
}

struct Entry {
  std::string name;
  bool folder = false;  // as the listing says; a wrong guess is corrected by unlinkat's answer
};

// One folder being emptied: its descriptor, its entries and how far we are through them.
struct Level {
  Descriptor folder;
  std::string name;  // inside the folder one level up
  std::string path;
  std::vector<Entry> entries;
  std::size_t next = 0;
};

// Lists every entry first: deleting while reading a folder may skip entries on some file systems.
// On failure errno tells why.
std::optional<std::vector<Entry>> entriesOf(int folder) {
  int copy = ::fcntl(folder, F_DUPFD_CLOEXEC, 0);
  if (copy < 0) return std::nullopt;
  DIR* listing = ::fdopendir(copy);
  if (!listing) {
    int error = errno;
    ::close(copy);
    errno = error;
    return std::nullopt;
  }
  std::vector<Entry> entries;
  errno = 0;
  while (const dirent* entry = ::readdir(listing)) {
    std::string name = entry->d_name;
    if (name != "." && name != "..") entries.push_back({std::move(name), entry->d_type == DT_DIR});
    errno = 0;
  }
  int error = errno;
  ::closedir(listing);
  errno = error;
  if (error != 0) return std::nullopt;
  return entries;
}

// Opens name below parent as a folder to empty; a link or a file swapped in meanwhile is unlinked.
void descend(std::vector<Level>& stack, int parent, const std::string& name, const std::string& path,
             Outcome& outcome) {
  if (stack.size() >= kDeepest) {
    outcome.fail(path, "the folders are nested too deeply");
    return;
  }
  if (outcome.opening) outcome.opening(path);
  // Looked at before it is opened, so that not even the open reaches into another file system.
  if (!onItsMount(parent, name.c_str(), 0, path, outcome)) return;
  int fd = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    int error = errno;
    if (error == ENOENT) return;
    if ((error == ELOOP || error == ENOTDIR) && (::unlinkat(parent, name.c_str(), 0) == 0 || errno == ENOENT)) return;
    outcome.fail(path, error);
    return;
  }
  Level level{Descriptor(fd), name, path, {}, 0};
  // Looked at again through the open folder: something may have been mounted meanwhile.
  if (!onItsMount(fd, "", AT_EMPTY_PATH, path, outcome)) return;
  if (auto entries = entriesOf(fd))
    level.entries = std::move(*entries);
  else
    outcome.fail(path, errno);
  stack.push_back(std::move(level));
}

// Empties the folder at the bottom of the stack, one open descriptor per level, deleting every
// folder below it once emptied; a folder on another mount is left whole, with everything above it.
void emptyFolders(std::vector<Level>& stack, Outcome& outcome) {
  while (!stack.empty()) {
    Level& level = stack.back();
    if (level.next == level.entries.size()) {
      Level done = std::move(level);
      stack.pop_back();
      if (stack.empty()) return;
      if (::unlinkat(stack.back().folder.fd, done.name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT)
        outcome.fail(done.path, errno);
      continue;
    }
    const Entry entry = level.entries[level.next++];
    std::string entryPath = level.path + "/" + entry.name;
    if (!entry.folder) {
      if (::unlinkat(level.folder.fd, entry.name.c_str(), 0) == 0 || errno == ENOENT) continue;
      if (errno != EISDIR) {
        outcome.fail(entryPath, errno);
        continue;
      }
    }
    descend(stack, level.folder.fd, entry.name, entryPath, outcome);  // level is not used after this
  }
}

// Deletes the folder name below top and everything in it.
void removeFolder(int top, const std::string& name, const std::string& path, Outcome& outcome) {
  std::vector<Level> stack;
  descend(stack, top, name, path, outcome);
  if (stack.empty()) return;
  emptyFolders(stack, outcome);
  if (::unlinkat(top, name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) outcome.fail(path, errno);
}

// The mount of the folder that holds an item, which the item's deletion never leaves.
std::optional<Mount> holderMount(int folder) {
  auto mount = mountOf(folder, "", AT_EMPTY_PATH);
  if (mount) mount->root = false;  // the folder that holds the item may well be a mount point itself
  return mount;
}

// Deletes the entry name below the open folder: a file or a link by unlinking it, a folder with
// everything in it.
std::optional<std::string> removeEntry(int folder, const std::string& name, const std::string& path,
                                       const OpeningFolder& opening) {
  if (::unlinkat(folder, name.c_str(), 0) == 0 || errno == ENOENT) return std::nullopt;
  if (errno != EISDIR) return failure(path, errno);
  auto holder = holderMount(folder);
  if (!holder) return failure(path, errno);
  Outcome outcome{*holder, opening, std::nullopt};
  removeFolder(folder, name, path, outcome);
  return outcome.first;
}


}  // namespace

std::optional<std::string> removeHeldFolder(const Folder& parent, const std::string& name, const Folder& folder,
                                            const std::string& path, const OpeningFolder& opening) {
  if (opening) opening(path);
  if (!holds(parent, name, folder)) return "Could not delete " + path + ": it was moved away before its deletion";
  auto mount = holderMount(parent.descriptor());
  if (!mount) return failure(path, errno);
  Outcome outcome{*mount, opening, std::nullopt};
  if (!onItsMount(folder.descriptor(), "", AT_EMPTY_PATH, path, outcome)) return outcome.first;
  const int fd = ::fcntl(folder.descriptor(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) return failure(path, errno);
  std::vector<Level> stack;
  stack.push_back({Descriptor(fd), name, path, {}, 0});
  if (auto entries = entriesOf(fd))
    stack.back().entries = std::move(*entries);
  else
    return failure(path, errno);
  emptyFolders(stack, outcome);
  if (outcome.first) return outcome.first;
  // Only an empty folder can go now, and only while the name is still the one emptied.
  if (!holds(parent, name, folder)) return "Could not delete " + path + ": it was moved away while it was deleted";
  if (::unlinkat(parent.descriptor(), name.c_str(), AT_REMOVEDIR) != 0 && errno != ENOENT) return failure(path, errno);
  return std::nullopt;
}

std::optional<std::string> removeTree(const std::string& root, const std::string& relative) {
  std::string path = root + "/" + relative;
  auto parts = plainComponents(relative);
  if (root.empty() || root.find('\0') != std::string::npos || !parts)
    return "Could not delete " + path + ": not a plain path";
  Descriptor folder(::open(root.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (folder.fd < 0) return errno == ENOENT ? std::nullopt : std::optional(failure(root, errno));
  for (std::size_t i = 0; i + 1 < parts->size(); ++i) {
    int next = ::openat(folder.fd, (*parts)[i].c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (next < 0) {
      int error = errno;
      if (isLink(folder.fd, (*parts)[i]))
        return "Could not delete " + path + ": it lies behind a symbolic link";
      if (error == ENOENT || error == ENOTDIR) return std::nullopt;  // nothing there
      return failure(path, error);
    }
    Descriptor opened(next);
    std::swap(folder.fd, opened.fd);
  }
  return removeEntry(folder.fd, parts->back(), path, {});
}

std::optional<std::string> removeTreeIn(const Folder& parent, const std::string& name, const std::string& path,
                                        const OpeningFolder& opening) {
  if (!isPlainComponent(name)) return "Could not delete " + path + ": not a plain path";
  return removeEntry(parent.descriptor(), name, path, opening);
}

}  // namespace platform
