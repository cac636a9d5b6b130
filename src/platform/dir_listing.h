#pragma once
// Folder listings for the measurer: an open folder, its entries with the type the file system
// reports, and the properties of one entry read without following a link.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class EntryType { directory, regular, symlink, other, unknown };

struct DirEntry {
  std::string name;
  EntryType type = EntryType::unknown;  // unknown where the file system does not say
  bool operator==(const DirEntry&) const = default;
};

// A file's identity: inode numbers are unique only within one device.
struct FileId {
  std::uint64_t device = 0;
  std::uint64_t inode = 0;
  bool operator==(const FileId&) const = default;
};

struct FileInfo {
  EntryType type = EntryType::unknown;
  std::uint64_t allocated = 0;  // bytes allocated on disk, not the length
  std::uint64_t links = 0;
  FileId id;
};

// An open folder (never reached through a symbolic link); closes itself.
class Folder {
 public:
  // Absent when the path is missing, not a folder, a symbolic link or unreadable.
  static std::optional<Folder> open(const std::string& path);
  // The folder root/components...: root is trusted as given (links on its way are followed), but
  // none of the components below it may be a symbolic link. What is then done through the folder
  // acts on the one opened, whatever a name on the way is swapped for afterwards.
  static std::optional<Folder> openBelow(const std::string& root, const std::vector<std::string>& components);
  // A direct subfolder by name, on the same terms.
  std::optional<Folder> child(const std::string& name) const;

  // The direct entries in the file system's order, never "." or ".."; absent when unreadable.
  // Reads from the start each time; one caller at a time (the other members may be shared).
  std::optional<std::vector<DirEntry>> entries();
  // Properties of one direct entry, not following a link; absent when it cannot be read.
  std::optional<FileInfo> info(const std::string& name) const;
  // The identity of this very folder; absent when it cannot be read.
  std::optional<FileId> identity() const;
  // The open descriptor, for the platform calls that act through this folder (renameat, fchdir).
  int descriptor() const { return m_fd; }

  Folder(Folder&& other) noexcept;
  Folder& operator=(Folder&& other) noexcept;
  Folder(const Folder&) = delete;
  Folder& operator=(const Folder&) = delete;
  ~Folder();

 private:
  explicit Folder(int fd) : m_fd(fd) {}
  int m_fd = -1;
  bool m_listed = false;
};

// Whether the entry name of parent is the expected folder itself (same device and inode), not
// a link to it.
bool holds(const Folder& parent, const std::string& name, const Folder& expected);

}  // namespace platform

template <>
struct std::hash<platform::FileId> {
  std::size_t operator()(const platform::FileId& id) const noexcept {
    return std::hash<std::uint64_t>{}(id.inode * 0x9e3779b97f4a7c15ULL ^ id.device);
  }
};
