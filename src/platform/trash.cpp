#include "platform/trash.h"

#include "common/plain_path.h"
#include "common/text.h"
#include "platform/mount_points.h"
#include "platform/private_folder.h"
#include "platform/user.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kMostNames = 1000;  // NAME, NAME.2, ... NAME.1000

// An open descriptor that closes itself.
struct Descriptor {
  int fd = -1;
  explicit Descriptor(int value) : fd(value) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// A failed move, with the errno of a failed rename so that another trash can be tried on EXDEV.
struct Attempt {
  std::optional<std::string> reason;
  int error = 0;
};

std::string errorText(int error) { return std::generic_category().message(error); }

std::string lastComponent(const std::string& path) { return path.substr(path.rfind('/') + 1); }

std::string parentOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes path and every missing folder above it, each readable by us alone.
bool makeFolders(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) == 0) return S_ISDIR(info.st_mode);
  if (path == "/" || path.empty()) return false;
  if (!makeFolders(parentOf(path))) return false;
  return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
}

// Whether the home trash lies on this device: its nearest existing folder tells.
bool onDeviceOf(const std::string& trash, dev_t device) {
  for (std::string folder = trash;; folder = parentOf(folder)) {
    struct stat info {};
    if (::stat(folder.c_str(), &info) == 0) return info.st_dev == device;
    if (folder == "/" || errno != ENOENT) return false;
  }
}

std::string deletionDate() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::size_t size = std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return std::string(text, size);
}

bool writeAll(int fd, const std::string& text) {
  for (std::size_t done = 0; done < text.size();) {
    ssize_t count = ::write(fd, text.data() + done, text.size() - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    done += static_cast<std::size_t>(count);
  }
  return ::fsync(fd) == 0;
}

// The entry to move: a name in an open folder, and its path for the .trashinfo and messages;
// with an identity, only that very folder may move.
struct Source {
  int folder = -1;
  const std::string& name;
  const std::string& path;
  std::optional<FileId> expected{};
  const std::function<void()>& renaming;
};

bool isFolder(int folder, const std::string& name, const FileId& id) {
  struct stat info {};
  return ::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(info.st_mode) &&
         FileId{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)} == id;
}

// rename(2) that never replaces an entry already at the target.
int renameFresh(const Source& source, int folder, const std::string& name) {
  if (::renameat2(source.folder, source.name.c_str(), folder, name.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  // File systems without RENAME_NOREPLACE: check first; the folder is ours alone.
  struct stat info {};
  if (::fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(source.folder, source.name.c_str(), folder, name.c_str()) == 0 ? 0 : errno;
}

// Renames the entry to files/name. When it must be a given folder, anything else found at its
// name is left there, and anything else that moved all the same goes back.
Attempt renameInto(const Source& source, int files, const std::string& name) {
  if (source.expected && !isFolder(source.folder, source.name, *source.expected))
    return {"it was moved away before it went to the Trash"};
  if (source.renaming) source.renaming();
  if (int error = renameFresh(source, files, name); error != 0) return {errorText(error), error};
  if (!source.expected || isFolder(files, name, *source.expected)) return {};
  const Source back{files, name, name, std::nullopt, source.renaming};
  if (renameFresh(back, source.folder, source.name) == 0) return {"something else took its place; it was put back"};
  return {"something else took its place, and went to the Trash as " + name, -1};
}

// Writes info/NAME.trashinfo first (O_EXCL picks a free NAME), then renames the entry to files/NAME.
Attempt moveInto(const std::string& trash, const Source& source, const std::string& pathField) {
  for (const char* sub : {"/files", "/info"})
    if (::mkdir((trash + sub).c_str(), 0700) != 0 && errno != EEXIST) return {errorText(errno)};
  Descriptor files(::open((trash + "/files").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  Descriptor info(::open((trash + "/info").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (files.fd < 0 || info.fd < 0) return {errorText(errno)};
  const std::string text = "[Trash Info]\nPath=" + trashInfoPath(pathField) + "\nDeletionDate=" + deletionDate() + "\n";
  // Named as the entry was where it lay: it may have been set aside under a private name.
  const std::string base = lastComponent(source.path);
  for (int n = 1; n <= kMostNames; ++n) {
    const std::string name = n == 1 ? base : base + "." + decimal(static_cast<std::uint64_t>(n));
    const std::string infoName = name + ".trashinfo";
    struct stat taken {};
    if (::fstatat(files.fd, name.c_str(), &taken, AT_SYMLINK_NOFOLLOW) == 0) continue;  // left without info
    int fd = ::openat(info.fd, infoName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0 && errno == EEXIST) continue;
    if (fd < 0) return {errorText(errno)};
    const int failedWrite = writeAll(fd, text) ? 0 : errno;
    ::close(fd);
    Attempt attempt = failedWrite == 0 ? renameInto(source, files.fd, name) : Attempt{errorText(failedWrite)};
    if (!attempt.reason) return {};
    // What went to the Trash in its place keeps its .trashinfo, so that it can be restored.
    if (attempt.error != -1) ::unlinkat(info.fd, infoName.c_str(), 0);
    if (attempt.error == EEXIST) continue;
    return attempt;
  }
  return {"no free name in the Trash"};
}

// $topdir/.Trash/<uid> when $topdir/.Trash is a real sticky folder, else $topdir/.Trash-<uid>;
// either made on demand and used only while it is ours alone.
std::optional<std::string> volumeTrash(const std::string& top, std::uint32_t uid) {
  const std::string base = top == "/" ? "" : top;
  struct stat shared {};
  if (::lstat((base + "/.Trash").c_str(), &shared) == 0 && S_ISDIR(shared.st_mode) && (shared.st_mode & S_ISVTX)) {
    const std::string own = base + "/.Trash/" + decimal(uid);
    ::mkdir(own.c_str(), 0700);
    if (isPrivateFolder(own, uid)) return own;
  }
  const std::string own = base + "/.Trash-" + decimal(uid);
  ::mkdir(own.c_str(), 0700);
  if (isPrivateFolder(own, uid)) return own;
  return std::nullopt;
}

// The volume trash keeps paths relative to its top folder.
std::optional<std::string> moveToVolumeTrash(const Source& source, const TrashPlaces& places) {
  const std::string& path = source.path;
  auto top = places.topDirectory ? places.topDirectory(path) : std::nullopt;
  std::error_code error;
  auto parent = std::filesystem::canonical(parentOf(path), error);
  if (!top || error) return "its file system was not found";
  const std::string real = (parent.native() == "/" ? "" : parent.native()) + "/" + lastComponent(path);
  const std::string prefix = *top == "/" ? "/" : *top + "/";
  if (real.compare(0, prefix.size(), prefix) != 0) return "it does not lie on the file system of " + *top;
  auto trash = volumeTrash(*top, places.uid);
  if (!trash) return "no trash folder can be made on its file system";
  return moveInto(*trash, source, real.substr(prefix.size())).reason;
}

// Into the home trash when the entry lies on its device, else into its volume's trash.
std::optional<std::string> moveSource(const Source& source, const TrashPlaces& places) {
  const std::string& path = source.path;
  const std::string& name = source.name;
  auto failed = [&](const std::string& why) { return "Could not move " + path + " to the Trash: " + why; };
  if (!isPlainAbsolute(path) || !isPlainComponent(name)) return failed("not a plain absolute path");
  struct stat entry {};
  if (::fstatat(source.folder, name.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) return failed(errorText(errno));
  if (!places.homeTrash.empty() && onDeviceOf(places.homeTrash, entry.st_dev)) {
    if (!makeFolders(places.homeTrash)) return failed("the Trash folder " + places.homeTrash + " cannot be made");
    Attempt attempt = moveInto(places.homeTrash, source, path);
    if (!attempt.reason) return std::nullopt;
    if (attempt.error != EXDEV) return failed(*attempt.reason);
  }
  if (auto reason = moveToVolumeTrash(source, places)) return failed(*reason);
  return std::nullopt;
}

}  // namespace

TrashPlaces userTrash(const std::string& home) {
  TrashPlaces places;
  const char* data = std::getenv("XDG_DATA_HOME");
  if (data && data[0] == '/')
    places.homeTrash = std::string(data) + "/Trash";
  else if (!home.empty() && home != "/")
    places.homeTrash = home + "/.local/share/Trash";
  places.uid = userId();
  places.topDirectory = mountPointOf;
  return places;
}

std::optional<std::string> moveToTrash(const std::string& path, const TrashPlaces& places) {
  if (!isPlainAbsolute(path)) return "Could not move " + path + " to the Trash: not a plain absolute path";
  std::optional<Folder> parent = Folder::openBelow(parentOf(path), {});
  if (!parent) return "Could not move " + path + " to the Trash: " + errorText(errno);
  return moveToTrash(*parent, lastComponent(path), path, places);
}

std::optional<std::string> moveToTrash(const Folder& parent, const std::string& name, const std::string& path,
                                       const TrashPlaces& places) {
  return moveSource({parent.descriptor(), name, path, std::nullopt, places.renaming}, places);
}

std::optional<std::string> moveToTrash(const Folder& parent, const std::string& name, const std::string& path,
                                       const TrashPlaces& places, const Folder& expected) {
  const std::optional<FileId> id = expected.identity();
  if (!id) return "Could not move " + path + " to the Trash: " + errorText(errno);
  return moveSource({parent.descriptor(), name, path, id, places.renaming}, places);
}

std::string trashInfoPath(const std::string& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text;
  for (unsigned char c : path) {
    bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                 c == '.' || c == '~' || c == '/';
    if (plain) {
      text.push_back(static_cast<char>(c));
    } else {
      text.push_back('%');
      text.push_back(kHex[c >> 4]);
      text.push_back(kHex[c & 15]);
    }
  }
  return text;
}

}  // namespace platform
