#include "platform/proc_fs.h"

#include "platform/bounded_probe.h"
#include "platform/files.h"
#include "platform/proc_stat.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <filesystem>
#include <string_view>
#include <fcntl.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kProcFileCap = 1 << 20;
constexpr std::size_t kChildLimit = 1024;
constexpr std::string_view kDeletedSuffix = " (deleted)";

std::string procPath(std::int32_t pid, std::string_view rest) {
  return "/proc/" + std::to_string(pid) + "/" + std::string(rest);
}

// A file that the kernel writes whole at each read (stat, status): a read that leaves room is the
// last. Opened and read straight away, as it is no file anyone could swap for a pipe.
std::optional<std::string> readProcFileAt(int folder, const char* name) {
  const int fd = ::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return std::nullopt;
  std::string text(4096, '\0');
  std::size_t length = 0;
  bool failed = false;
  for (;;) {
    const ssize_t count = ::read(fd, text.data() + length, text.size() - length);
    if (count < 0 && errno == EINTR) continue;
    failed = count < 0;
    if (count <= 0) break;
    length += static_cast<std::size_t>(count);
    if (length < text.size() || text.size() >= kProcFileCap) break;
    text.resize(std::min(kProcFileCap, 2 * text.size()));
  }
  ::close(fd);
  if (failed) return std::nullopt;
  text.resize(length);
  return text;
}

std::optional<std::string> readProcFile(std::int32_t pid, std::string_view name) {
  if (pid <= 0) return std::nullopt;
  return readProcFileAt(AT_FDCWD, procPath(pid, name).c_str());
}

// The kB figure of a "Name:   1234 kB" line of /proc/PID/status; 0 when the line is absent.
std::uint64_t statusKilobytes(std::string_view status, std::string_view name) {
  std::size_t at = 0;
  while (at < status.size()) {
    std::size_t end = std::min(status.find('\n', at), status.size());
    std::string_view line = status.substr(at, end - at);
    at = end + 1;
    if (line.size() <= name.size() || line.substr(0, name.size()) != name || line[name.size()] != ':') continue;
    line.remove_prefix(name.size() + 1);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    std::uint64_t value = 0;
    std::from_chars(line.data(), line.data() + line.size(), value);
    return value;
  }
  return 0;
}

bool kernelListsChildren() {
  static const bool lists = exists("/proc/thread-self/children");
  return lists;
}

std::vector<std::int32_t> parseChildren(std::string_view text) {
  std::vector<std::int32_t> pids;
  const char* at = text.data();
  const char* end = text.data() + text.size();
  while (at < end) {
    while (at < end && (*at == ' ' || *at == '\n')) ++at;
    std::int32_t pid = 0;
    auto [stop, error] = std::from_chars(at, end, pid);
    if (error != std::errc() || stop == at) break;
    pids.push_back(pid);
    at = stop;
  }
  return pids;
}

// The kernel marks a removed folder with the suffix; a removed folder has no links left, which
// tells it apart from a folder that really is named "... (deleted)". Asking means reaching the
// folder's file system, which may have stopped answering: no answer in time counts as not removed.
bool isRemoved(const std::string& link, const std::string& folder) {
  auto links = boundedProbe("links " + folder, [link]() -> std::optional<nlink_t> {
    struct stat info {};
    if (::stat(link.c_str(), &info) != 0) return std::nullopt;
    return info.st_nlink;
  });
  return links.value_or(std::nullopt) == nlink_t{0};
}

}  // namespace

std::uint64_t footprint(std::int32_t pid) {
  const auto status = readProcFile(pid, "status");
  if (!status) return 0;
  return (statusKilobytes(*status, "RssAnon") + statusKilobytes(*status, "VmSwap")) * 1024;
}

std::string workingFolder(std::int32_t pid) {
  if (pid <= 0) return {};
  const std::string link = procPath(pid, "cwd");
  std::string folder = readLink(link);
  if (folder.size() > kDeletedSuffix.size() && folder.ends_with(kDeletedSuffix) && isRemoved(link, folder))
    folder.resize(folder.size() - kDeletedSuffix.size());
  return folder;
}

std::optional<ExecutableLink> executableLink(std::int32_t pid) {
  if (pid <= 0) return std::nullopt;
  // The link and the start through one folder: a pid taken over meanwhile reads as gone.
  const int folder = ::open(procPath(pid, "").c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) return std::nullopt;
  std::string path = readLinkAt(folder, "exe");
  const std::optional<std::string> stat = path.empty() ? std::nullopt : readProcFileAt(folder, "stat");
  ::close(folder);
  const std::optional<std::uint64_t> start = stat ? statNumber(*stat, 22) : std::nullopt;
  if (!start) return std::nullopt;
  if (path.size() > kDeletedSuffix.size() && path.ends_with(kDeletedSuffix))
    path.resize(path.size() - kDeletedSuffix.size());
  return ExecutableLink{std::move(path), *start};
}

std::vector<std::int32_t> childPids(std::int32_t pid) {
  if (pid <= 0) return {};
  if (!kernelListsChildren()) return childPidsByParent(pid, kChildLimit);
  std::vector<std::int32_t> children;
  std::error_code error;
  for (std::filesystem::directory_iterator task(procPath(pid, "task"), error), end; !error && task != end;
       task.increment(error)) {
    const auto text = readSmallFile(task->path().string() + "/children", kProcFileCap);
    if (!text) continue;  // the thread ended meanwhile
    for (std::int32_t child : parseChildren(*text))
      if (std::find(children.begin(), children.end(), child) == children.end()) children.push_back(child);
    if (children.size() >= kChildLimit) break;
  }
  if (children.size() > kChildLimit) children.resize(kChildLimit);
  return children;
}

std::optional<std::int32_t> processGroup(std::int32_t pid) {
  const auto stat = readProcFile(pid, "stat");
  const auto group = stat ? statNumber(*stat, 5) : std::nullopt;
  if (!group || *group > static_cast<std::uint64_t>(INT32_MAX)) return std::nullopt;
  return static_cast<std::int32_t>(*group);
}

std::optional<std::uint64_t> startTicks(std::int32_t pid) {
  const auto stat = readProcFile(pid, "stat");
  return stat ? statNumber(*stat, 22) : std::nullopt;
}

std::optional<ProcessState> processState(std::int32_t pid) {
  const auto stat = readProcFile(pid, "stat");
  if (!stat) return std::nullopt;
  const auto name = statField(*stat, 2);
  const auto state = statField(*stat, 3);
  if (!name || !state || state->size() != 1) return std::nullopt;
  return ProcessState{std::string(*name), state->front()};
}

}  // namespace platform
