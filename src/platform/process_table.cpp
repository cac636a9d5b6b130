#include "platform/process_table.h"

#include "common/shortage.h"
#include "common/text.h"
#include "platform/files.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kStatCap = 4096;
constexpr std::size_t kStatusCap = 1 << 16;
// As much of a command line as procps shows.
constexpr std::size_t kCommandCap = 128 * 1024 - 1;
// Read to its end: exec hands a program at most 6 MiB of arguments and environment together, and
// markers may come last. The cap only stops a process that pointed its environment elsewhere.
constexpr std::size_t kEnvironmentCap = std::size_t{64} << 20;

// A descriptor closed when the value goes.
class Descriptor {
 public:
  explicit Descriptor(int fd) : m_fd(fd) {}
  ~Descriptor() {
    if (m_fd >= 0) ::close(m_fd);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }

 private:
  int m_fd;
};

// What came of reading one file of a process. Failed: the pass itself ran out of something.
enum class Read { ok, denied, gone, failed };

// An error that says nothing about the process but that the pass cannot go on: every later
// process would look gone, and a short table would pass for the whole one.
bool exhausted(int error) { return shortage::of(error, nullptr) != nullptr; }

std::string exhaustion(int error) { return shortage::of(error, nullptr); }

// How a file ends: where the kernel writes the whole text at once (stat, status), a read that
// leaves room is the last; other files are read until a read gives nothing.
enum class Ending { whole, empty };

// Reused for every process of a pass, so that reading costs no allocation once it has grown.
class Buffer {
 public:
  // The file name below the folder, at most cap bytes of it.
  Read fill(int folder, const char* name, std::size_t cap, Ending ending = Ending::empty) {
    m_length = 0;
    Descriptor file(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (!file) {
      m_error = errno;
      if (exhausted(m_error)) return Read::failed;
      return errno == EACCES || errno == EPERM ? Read::denied : Read::gone;
    }
    for (;;) {
      if (m_length == m_bytes.size()) {
        if (m_length >= cap) break;
        grow(std::min(cap, std::max<std::size_t>(4096, 2 * m_bytes.size())));
      }
      const ssize_t count = ::read(file.get(), m_bytes.data() + m_length, m_bytes.size() - m_length);
      if (count < 0 && errno == EINTR) continue;
      if (count < 0) return errno == ESRCH ? Read::gone : Read::denied;
      if (count == 0) break;
      m_length += static_cast<std::size_t>(count);
      if (ending == Ending::whole && m_length < m_bytes.size()) break;
    }
    return Read::ok;
  }
  std::string_view text() const { return {m_bytes.data(), m_length}; }
  // The error of the last open that failed.
  int error() const { return m_error; }
  // Leaves nothing of what was read in memory.
  void wipe() {
    if (!m_bytes.empty()) ::explicit_bzero(m_bytes.data(), m_bytes.size());
    m_length = 0;
  }

 private:
  // More room; the block let go is wiped first, as it may hold an environment.
  void grow(std::size_t size) {
    std::vector<char> larger(size);
    std::copy_n(m_bytes.data(), m_length, larger.data());
    if (!m_bytes.empty()) ::explicit_bzero(m_bytes.data(), m_bytes.size());
    m_bytes.swap(larger);
  }

  std::vector<char> m_bytes;
  std::size_t m_length = 0;
  int m_error = 0;
};

std::optional<std::int32_t> pidOf(const char* name) {
  if (name[0] < '1' || name[0] > '9') return std::nullopt;
  return readNumber<std::int32_t>(name);
}

constexpr std::uint64_t kKernelThread = 0x00200000;  // PF_KTHREAD among the flags of field 9

// What a /proc/PID/stat text says.
struct Stat {
  ProcessRow row;
  bool kernelThread = false;
};

// Fields 2 to 5, 9, 10, 12, 22, 50 and 51 of a /proc/PID/stat text. The task name may hold spaces and
// ")", so the fields after it count from the last ")". Fields past 22 are missing on old kernels.
std::optional<Stat> parseStat(std::string_view stat, std::int32_t pid) {
  const std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  Stat parsed;
  ProcessRow& row = parsed.row;
  row.pid = pid;
  row.name = std::string(stat.substr(open + 1, close - open - 1));
  std::string_view rest = stat.substr(close + 1);
  std::optional<std::int32_t> parent, group;
  std::optional<std::uint64_t> start;
  for (int field = 3; field <= 51; ++field) {
    const std::size_t begin = rest.find_first_not_of(" \n");
    if (begin == std::string_view::npos) break;
    rest.remove_prefix(begin);
    const std::string_view value = rest.substr(0, std::min(rest.find_first_of(" \n"), rest.size()));
    rest.remove_prefix(value.size());
    if (field == 3 && value.size() == 1) row.state = value.front();
    if (field == 4) parent = readNumber<std::int32_t>(value);
    if (field == 5) group = readNumber<std::int32_t>(value);
    if (field == 9) parsed.kernelThread = (readNumber<std::uint64_t>(value).value_or(0) & kKernelThread) != 0;
    if (field == 10 || field == 12) row.faults += readNumber<std::uint64_t>(value).value_or(0);
    if (field == 22) start = readNumber<std::uint64_t>(value);
    if (field == 50) row.environmentStart = readNumber<std::uint64_t>(value).value_or(0);
    if (field == 51) row.environmentEnd = readNumber<std::uint64_t>(value).value_or(0);
  }
  if (!parent || !group || !start) return std::nullopt;
  row.parent = *parent;
  row.group = *group;
  row.startTicks = *start;
  return parsed;
}

class Pass {
 public:
  explicit Pass(const TableRequest& request) : m_request(request) {}
  ~Pass() { m_text.wipe(); }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  // The row of the process in the folder name below root; absent when it ended meanwhile, or when
  // the request does not consider it, or once the pass failed.
  std::optional<ProcessRow> read(int root, const char* name, std::int32_t pid) {
    if (m_request.considers) return readConsidered(root, name, pid);
    Descriptor folder(openFolder(root, name));
    return folder ? readFrom(folder.get(), pid) : std::nullopt;
  }

  // Why the pass cannot go on; absent while it can.
  const std::optional<std::string>& failure() const { return m_failure; }

 private:
  int openFolder(int root, const char* name) {
    const int fd = ::openat(root, name, O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && exhausted(errno)) m_failure = exhaustion(errno);
    return fd;
  }

  // Whether the read went through; a failed one marks the pass.
  bool filled(Buffer& buffer, int folder, const char* name, std::size_t cap, Ending ending) {
    const Read read = buffer.fill(folder, name, cap, ending);
    if (read == Read::failed) m_failure = exhaustion(buffer.error());
    return read == Read::ok;
  }

  // Only the stat at first, by its path: most processes end there. The process's folder is opened
  // only for one that is considered, and its stat read again through it, so that a pid taken over
  // by a new process in between is not taken for the one considered.
  std::optional<ProcessRow> readConsidered(int root, const char* name, std::int32_t pid) {
    const std::string stat = std::string(name) + "/stat";
    if (!filled(m_stat, root, stat.c_str(), kStatCap, Ending::whole)) return std::nullopt;
    const std::optional<Stat> first = parseStat(m_stat.text(), pid);
    if (!first || !m_request.considers(first->row)) return std::nullopt;
    Descriptor folder(openFolder(root, name));
    std::optional<ProcessRow> row = folder ? readFrom(folder.get(), pid) : std::nullopt;
    if (!row || row->startTicks != first->row.startTicks) return std::nullopt;
    return row;
  }

  // Every file is read through the one folder descriptor, so a pid taken over by a new process in
  // the middle reads as gone rather than as a mix of two processes.
  std::optional<ProcessRow> readFrom(int folder, std::int32_t pid) {
    if (!filled(m_stat, folder, "stat", kStatCap, Ending::whole)) return std::nullopt;
    std::optional<Stat> stat = parseStat(m_stat.text(), pid);
    if (!stat) return std::nullopt;
    const std::optional<bool> users = isUsers(folder, stat->kernelThread);
    if (!users) return std::nullopt;
    ProcessRow& row = stat->row;
    row.users = *users;
    if (row.users && !readUsers(folder, row)) return std::nullopt;
    return std::move(row);
  }

  // The folder of a process belongs to its user, except for a process that may not be inspected
  // (not dumpable), whose folder root owns whoever runs it: only then the status file tells. A
  // kernel thread is root's.
  std::optional<bool> isUsers(int folder, bool kernelThread) {
    if (kernelThread) return m_request.userId == 0;
    struct stat info {};
    if (::fstat(folder, &info) != 0) return std::nullopt;
    if (info.st_uid != 0) return info.st_uid == m_request.userId;
    if (!filled(m_status, folder, "status", kStatusCap, Ending::whole)) return std::nullopt;
    const std::optional<std::uint32_t> real = realUserId(m_status.text());
    return real && *real == m_request.userId;
  }

  // False when the process ended meanwhile.
  bool readUsers(int folder, ProcessRow& row) {
    if (m_request.environment && m_request.wantsEnvironment && m_request.wantsEnvironment(row)) {
      const Read read = m_text.fill(folder, "environ", kEnvironmentCap);
      if (read == Read::failed) m_failure = exhaustion(m_text.error());
      if (read == Read::gone || read == Read::failed) return false;
      m_request.environment(row, read == Read::ok ? m_text.text() : std::string_view());
    }
    if (m_request.wantsCommandLine && m_request.wantsCommandLine(row)) {
      const Read read = m_text.fill(folder, "cmdline", kCommandCap);
      if (read == Read::failed) m_failure = exhaustion(m_text.error());
      if (read == Read::gone || read == Read::failed) return false;
      row.commandLine = std::string(read == Read::ok ? m_text.text() : std::string_view());
    }
    if (m_request.wantsOutputs && m_request.wantsOutputs(row))
      row.outputs = std::array<std::string, 2>{readLinkAt(folder, "fd/1"), readLinkAt(folder, "fd/2")};
    return true;
  }

  const TableRequest& m_request;
  Buffer m_stat, m_status, m_text;
  std::optional<std::string> m_failure;
};

// Why the open folder is not the process table we run in; absent when it is. The kernel's table
// names the process that reads it "self": the table of another pid namespace does not.
std::optional<std::string> notTheKernels(DIR* folder, const std::string& root) {
  struct statfs system {};
  if (::fstatfs(::dirfd(folder), &system) != 0 || system.f_type != PROC_SUPER_MAGIC)
    return root + " is not the kernel's process table";
  if (readLinkAt(::dirfd(folder), "self") != decimal(::getpid())) return root + " does not show tavlin's own process";
  return std::nullopt;
}

}  // namespace

std::optional<std::uint32_t> realUserId(std::string_view status) {
  for (std::size_t at = 0; at < status.size();) {
    const std::size_t end = std::min(status.find('\n', at), status.size());
    std::string_view line = status.substr(at, end - at);
    at = end + 1;
    if (!line.starts_with("Uid:")) continue;
    line.remove_prefix(4);
    line.remove_prefix(std::min(line.find_first_not_of(" \t"), line.size()));
    return readNumber<std::uint32_t>(line.substr(0, std::min(line.find_first_of(" \t"), line.size())));
  }
  return std::nullopt;
}

std::optional<ProcessRow> processRow(std::int32_t pid, const std::string& root) {
  if (pid <= 0) return std::nullopt;
  Descriptor folder(::open((root + "/" + decimal(pid)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  Buffer buffer;
  if (!folder || buffer.fill(folder.get(), "stat", kStatCap, Ending::whole) != Read::ok) return std::nullopt;
  std::optional<ProcessRow> row;
  if (auto stat = parseStat(buffer.text(), pid)) row = std::move(stat->row);
  if (!row) return std::nullopt;
  const Read read = buffer.fill(folder.get(), "cmdline", kCommandCap);
  if (read == Read::gone || read == Read::failed) return std::nullopt;
  row->commandLine = std::string(read == Read::ok ? buffer.text() : std::string_view());
  return row;
}

bool processEnvironment(std::int32_t pid, const std::function<void(std::string_view environment)>& see,
                        const std::string& root) {
  if (pid <= 0) return false;
  Descriptor folder(::open((root + "/" + decimal(pid)).c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  if (!folder) return false;
  Buffer buffer;
  const Read read = buffer.fill(folder.get(), "environ", kEnvironmentCap);
  const bool made = read != Read::gone && read != Read::failed;
  if (made) see(read == Read::ok ? buffer.text() : std::string_view());
  buffer.wipe();  // also what a read cut short left
  return made;
}

ProcessClock processClock() {
  timespec boot{}, now{};
  ::clock_gettime(CLOCK_BOOTTIME, &boot);
  ::clock_gettime(CLOCK_REALTIME, &now);
  ProcessClock clock;
  clock.uptime = static_cast<double>(boot.tv_sec) + static_cast<double>(boot.tv_nsec) / 1e9;
  // As the kernel's btime: the boot's moment on the wall clock, rounded down to the second.
  clock.bootTime = static_cast<std::int64_t>(now.tv_sec) - boot.tv_sec - (now.tv_nsec < boot.tv_nsec ? 1 : 0);
  const long ticks = ::sysconf(_SC_CLK_TCK);
  if (ticks > 0) clock.ticksPerSecond = ticks;
  return clock;
}

std::optional<ProcessTable> readProcessTable(const TableRequest& request) {
  ProcessTable table;
  DIR* folder = ::opendir(request.root.c_str());
  if (!folder) {
    const int error = errno;
    table.failure = exhausted(error) ? exhaustion(error) : request.root + " cannot be read";
    return table;
  }
  if (request.kernelOnly) table.failure = notTheKernels(folder, request.root);
  table.clock = processClock();
  if (!table.failure) {
    Pass pass(request);
    for (;;) {
      errno = 0;
      const dirent* entry = ::readdir(folder);
      if (!entry) {
        if (errno != 0) table.failure = "the process list broke off";
        break;
      }
      const std::optional<std::int32_t> pid = pidOf(entry->d_name);
      if (!pid) continue;
      if (auto row = pass.read(::dirfd(folder), entry->d_name, *pid)) table.rows.push_back(std::move(*row));
      if (pass.failure()) break;
    }
    if (pass.failure()) table.failure = pass.failure();
  }
  ::closedir(folder);
  std::sort(table.rows.begin(), table.rows.end(),
            [](const ProcessRow& a, const ProcessRow& b) { return a.pid < b.pid; });
  return table;
}

}  // namespace platform
