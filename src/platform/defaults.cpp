#include "platform/defaults.h"

#include "platform/files.h"
#include "platform/user.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kFileCap = 64 << 20;

std::string failed(std::string_view what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::generic_category().message(error);
}

std::string decimal(std::int64_t value) {
  char text[24];
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

std::string parentFolder(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Exclusive flock on "<path>.lock" for the life of the value: the lock between processes. The
// lock file stays; removing it would let two processes lock two different files.
class FileLock {
 public:
  explicit FileLock(const std::string& path) {
    m_fd = ::open((path + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    while (m_fd >= 0 && ::flock(m_fd, LOCK_EX) != 0 && errno == EINTR) {
    }
  }
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

 private:
  int m_fd = -1;
};

// Renames without replacing anything, trying "<path>.corrupt-<time>", then "-1", "-2", ...
std::optional<std::string> moveAside(const std::string& path) {
  const std::string stem = path + ".corrupt-" + decimal(static_cast<std::int64_t>(std::time(nullptr)));
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::string target = attempt == 0 ? stem : stem + "-" + decimal(attempt);
    if (::renameat2(AT_FDCWD, path.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return std::nullopt;
    if (errno == EEXIST) continue;
    if (errno != EINVAL && errno != ENOSYS) return failed("Could not move aside", path, errno);
    // A file system without RENAME_NOREPLACE: a hard link refuses to replace just the same.
    if (::link(path.c_str(), target.c_str()) == 0) {
      ::unlink(path.c_str());
      return std::nullopt;
    }
    if (errno != EEXIST) return failed("Could not move aside", path, errno);
  }
  return "Could not move aside " + path + ": too many moved-aside copies";
}

struct Loaded {
  json::Value object = json::Value::object();
  std::optional<std::string> error;  // the file exists but could not be read or moved aside
};

// The stored object. A missing or empty file is an empty object; a file that is not a JSON object
// is moved aside so that the next write does not destroy what it held.
Loaded load(const std::string& path) {
  Loaded loaded;
  const std::optional<std::string> text = readSmallFile(path, kFileCap);
  if (!text) {
    if (exists(path)) loaded.error = "Could not read " + path + ": not a readable file of at most 64 MiB";
    return loaded;
  }
  if (text->find_first_not_of(" \t\r\n") == std::string::npos) return loaded;
  if (std::optional<json::Value> value = json::parse(*text); value && value->is_object()) {
    loaded.object = std::move(*value);
    return loaded;
  }
  loaded.error = moveAside(path);
  return loaded;
}

std::optional<std::string> writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t count = ::write(fd, text.data(), text.size());
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::generic_category().message(errno);
    text.remove_prefix(static_cast<std::size_t>(count));
  }
  return std::nullopt;
}

// Write-to-temp, fsync, rename: a reader sees the old file or the new one, never half of one.
std::optional<std::string> store(const std::string& path, const json::Value& object) {
  const std::string temporary = path + ".tmp";
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return failed("Could not write", temporary, errno);
  std::optional<std::string> error = writeAll(fd, json::dump(object) + "\n");
  if (!error && ::fsync(fd) != 0) error = std::generic_category().message(errno);
  if (::close(fd) != 0 && !error) error = std::generic_category().message(errno);
  if (!error && ::rename(temporary.c_str(), path.c_str()) != 0) error = std::generic_category().message(errno);
  if (error) {
    ::unlink(temporary.c_str());
    return "Could not write " + path + ": " + *error;
  }
  // The rename itself is durable only once the folder is synced.
  if (const int folder = ::open(parentFolder(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); folder >= 0) {
    ::fsync(folder);
    ::close(folder);
  }
  return std::nullopt;
}

std::string standardPath() {
  const char* configured = std::getenv("XDG_CONFIG_HOME");
  std::string folder = configured && configured[0] == '/' ? configured : "";
  if (folder.empty()) {
    const std::string home = homeFolder();
    if (home.empty()) return {};
    folder = home + "/.config";
  }
  return folder + "/tavlin/defaults.json";
}

}  // namespace

Defaults::Defaults(std::string path) : m_path(std::move(path)) {}

Defaults& Defaults::standard() {
  // Shared by every thread until the process ends; never destroyed, so no exit-time order matters.
  static Defaults* const shared = new Defaults(standardPath());
  return *shared;
}

std::optional<json::Value> Defaults::get(const std::string& key) const {
  if (m_path.empty()) return std::nullopt;
  std::lock_guard<std::mutex> guard(m_mutex);
  FileLock lock(m_path);
  Loaded loaded = load(m_path);
  const auto found = loaded.object.find(key);
  if (found == loaded.object.end()) return std::nullopt;
  return *found;
}

std::optional<std::int64_t> Defaults::integer(const std::string& key) const {
  const std::optional<json::Value> value = get(key);
  if (!value) return std::nullopt;
  if (value->is_number_unsigned() && value->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
    return std::nullopt;
  if (value->is_number_integer()) return value->get<std::int64_t>();
  if (!value->is_number_float()) return std::nullopt;
  // A whole number written as 30.0 by hand still reads as 30.
  const double number = value->get<double>();
  if (!std::isfinite(number) || number != std::trunc(number) || std::fabs(number) >= 9.2e18) return std::nullopt;
  return static_cast<std::int64_t>(number);
}

std::optional<bool> Defaults::boolean(const std::string& key) const {
  const std::optional<json::Value> value = get(key);
  if (!value || !value->is_boolean()) return std::nullopt;
  return value->get<bool>();
}

std::optional<std::string> Defaults::string(const std::string& key) const {
  const std::optional<json::Value> value = get(key);
  if (!value || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::string> Defaults::set(const std::string& key, json::Value value) {
  if (m_path.empty()) return "No folder for the settings: the home folder is unknown";
  std::lock_guard<std::mutex> guard(m_mutex);
  std::error_code error;
  std::filesystem::create_directories(parentFolder(m_path), error);
  if (error) return "Could not create " + parentFolder(m_path) + ": " + error.message();
  FileLock lock(m_path);
  Loaded loaded = load(m_path);
  if (loaded.error) return loaded.error;
  loaded.object[key] = std::move(value);
  return store(m_path, loaded.object);
}

std::optional<std::string> Defaults::remove(const std::string& key) {
  if (m_path.empty()) return std::nullopt;
  std::lock_guard<std::mutex> guard(m_mutex);
  FileLock lock(m_path);
  Loaded loaded = load(m_path);
  if (loaded.error) return loaded.error;
  if (loaded.object.erase(key) == 0) return std::nullopt;
  return store(m_path, loaded.object);
}

}  // namespace platform
