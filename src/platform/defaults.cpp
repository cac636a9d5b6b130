#include "platform/defaults.h"

#include "common/json.h"
#include "common/path_text.h"
#include "common/text.h"
#include "platform/atomic_file.h"
#include "platform/files.h"
#include "platform/user.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileCap = 64 << 20;
constexpr auto kLockRetry = std::chrono::milliseconds(5);

std::string failed(std::string_view what, const std::string& path, int error) {
  return std::string(what) + " " + path + ": " + std::generic_category().message(error);
}


// Exclusive flock on "<path>.lock" while the value lives: the lock between processes. The lock
// file stays; removing it would let two processes lock two different files.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock() {
    if (m_fd >= 0) ::close(m_fd);
  }
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Absent once the lock is held; else why not. Never waits past deadline.
  std::optional<std::string> acquire(const std::string& path, Clock::time_point deadline) {
    const std::string lock = path + ".lock";
    m_fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
    if (m_fd < 0 && errno == ELOOP) return "Could not lock " + lock + ": it is a symbolic link";
    if (m_fd < 0 && errno == EISDIR) return "Could not lock " + lock + ": it is a folder";
    if (m_fd < 0) return failed("Could not lock", lock, errno);
    struct stat info {};
    if (::fstat(m_fd, &info) != 0 || !S_ISREG(info.st_mode)) return "Could not lock " + lock + ": not a regular file";
    for (;;) {
      if (::flock(m_fd, LOCK_EX | LOCK_NB) == 0) return std::nullopt;
      if (errno == EINTR) continue;
      if (errno != EWOULDBLOCK) return failed("Could not lock", lock, errno);
      if (Clock::now() >= deadline) return "Could not write " + path + ": another process holds " + lock;
      std::this_thread::sleep_for(kLockRetry);
    }
  }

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

// The stored object of readable text: a blank file is an empty object, anything but a JSON
// object is absent.
std::optional<json::Value> objectOf(const std::string& text) {
  if (text.find_first_not_of(" \t\r\n") == std::string::npos) return json::Value::object();
  std::optional<json::Value> value = json::parse(text);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

// What a read sees: a missing, broken or oversized file holds nothing. Nothing is changed.
json::Value readObject(const std::string& path) {
  const std::optional<std::string> text = readSmallFile(path, kFileCap);
  std::optional<json::Value> object = text ? objectOf(*text) : std::nullopt;
  return object ? std::move(*object) : json::Value::object();
}

struct Loaded {
  json::Value object = json::Value::object();
  std::optional<std::string> error;  // something is there that a write must not replace
};

// What a write starts from, with the lock held. A broken or oversized file is moved aside first,
// so that the write does not destroy what it held; one that cannot be read is left alone.
Loaded loadForWrite(const std::string& file) {
  Loaded loaded;
  struct stat info {};
  if (::stat(file.c_str(), &info) != 0) {
    if (errno != ENOENT) loaded.error = failed("Could not read", file, errno);
    return loaded;
  }
  if (!S_ISREG(info.st_mode)) {
    loaded.error = "Could not read " + file + ": not a regular file";
    return loaded;
  }
  if (static_cast<std::size_t>(info.st_size) > kFileCap) {
    loaded.error = moveAside(file);
    return loaded;
  }
  const std::optional<std::string> text = readSmallFile(file, kFileCap);
  if (!text) {
    loaded.error = "Could not read " + file + ": not a readable file of at most 64 MiB";
    return loaded;
  }
  if (std::optional<json::Value> object = objectOf(*text)) {
    loaded.object = std::move(*object);
  } else {
    loaded.error = moveAside(file);
  }
  return loaded;
}

std::string standardPath() {
  const std::string folder = configFolder();
  return folder.empty() ? std::string() : folder + "/tavlin/defaults.json";
}

}  // namespace

Defaults::Defaults(std::string path, std::chrono::milliseconds lockWait)
    : m_path(std::move(path)), m_lockWait(lockWait) {}

Defaults& Defaults::standard() {
  // Shared by every thread until the process ends; never destroyed, so no exit-time order matters.
  static Defaults* const shared = new Defaults(standardPath());
  return *shared;
}

std::optional<json::Value> Defaults::get(const std::string& key) const {
  // No lock: a write replaces the file by a rename, so a read sees the old file or the new one.
  if (m_path.empty()) return std::nullopt;
  json::Value object = readObject(m_path);
  const auto found = object.find(key);
  if (found == object.end()) return std::nullopt;
  return std::move(*found);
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
  // Checked first without any lock, so that an unchanged value costs one read and nothing else.
  if (const std::optional<json::Value> stored = get(key); stored && *stored == value) return std::nullopt;
  return change([&](json::Value& object) {
    const auto found = object.find(key);
    if (found != object.end() && *found == value) return false;
    object[key] = std::move(value);
    return true;
  });
}

std::optional<std::string> Defaults::remove(const std::string& key) {
  if (m_path.empty() || !get(key)) return std::nullopt;
  return change([&](json::Value& object) { return object.erase(key) > 0; });
}

std::optional<std::string> Defaults::change(const std::function<bool(json::Value& object)>& edit) {
  const Clock::time_point deadline = Clock::now() + m_lockWait;
  std::unique_lock<std::timed_mutex> writing(m_writing, deadline);
  if (!writing.owns_lock()) return "Could not write " + m_path + ": another write of this program takes too long";
  std::error_code error;
  std::filesystem::create_directories(parentFolder(m_path), error);
  if (error) return "Could not create " + parentFolder(m_path) + ": " + error.message();
  FileLock lock;
  if (std::optional<std::string> reason = lock.acquire(m_path, deadline)) return reason;
  const std::optional<std::string> file = linkedFile(m_path);
  if (!file) return failed("Could not write", m_path, ELOOP);
  Loaded loaded = loadForWrite(*file);
  if (loaded.error) return loaded.error;
  if (!edit(loaded.object)) return std::nullopt;
  return writeFileAtomically(m_path, json::dump(loaded.object) + "\n");
}

}  // namespace platform
