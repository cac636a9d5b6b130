#include "platform/process_table.h"

#include "common/text.h"
#include "platform/files.h"
#include "platform/proc_reading.h"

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

using proc::Buffer;
using proc::Descriptor;
using proc::Ending;
using proc::exhausted;
using proc::exhaustion;
using proc::Read;

std::optional<std::int32_t> pidOf(const char* name) {
  if (name[0] < '1' || name[0] > '9') return std::nullopt;
  return readNumber<std::int32_t>(name);
}

// What was read of one of the user's processes by its pid's path before its stat.
struct Early {
  std::optional<std::string> commandLine;
  std::optional<std::array<std::string, 2>> outputs;
};

class Pass {
 public:
  explicit Pass(const TableRequest& request) : m_request(request) {}
  ~Pass() { m_text.wipe(); }
  Pass(const Pass&) = delete;
  Pass& operator=(const Pass&) = delete;

  // The row of the process in the folder name below root; absent when it ended meanwhile, or when
  // the request does not consider it, or once the pass failed.
  std::optional<ProcessRow> read(int root, const char* name, std::int32_t pid) {
    m_root = root;
    m_name = name;
    m_folder.reset(-1);
    if (m_request.considers) return readConsidered(pid);
    const std::optional<Prefetch> guess = m_request.prefetch ? m_request.prefetch(pid) : std::nullopt;
    if (!guess) return openFolder() ? readFrom(pid) : std::nullopt;
    m_path.at(name);
    Descriptor stat(open(m_path("stat")));
    struct stat owner {};
    if (!stat || ::fstat(stat.get(), &owner) != 0) return std::nullopt;
    // Root owns the files of a process that may not be inspected, whoever runs it: its status
    // tells, read through its folder. Another user's process is read no further than its stat.
    if (owner.st_uid == 0) return openFolder() ? readFrom(pid) : std::nullopt;
    if (owner.st_uid != m_request.userId) return statOf(stat.get(), pid);
    Early early = prefetched(*guess);
    std::optional<ProcessRow> row = statOf(stat.get(), pid);
    if (!row) return std::nullopt;
    row->users = true;
    if (!readUsers(*row, std::move(early))) return std::nullopt;
    return row;
  }

  // Why the pass cannot go on; absent while it can.
  const std::optional<std::string>& failure() const { return m_failure; }

 private:
  int open(const char* path) {
    const int fd = ::openat(m_root, path, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0 && exhausted(errno)) m_failure = exhaustion(errno);
    return fd;
  }

  bool openFolder() {
    m_folder.reset(::openat(m_root, m_name, O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!m_folder && exhausted(errno)) m_failure = exhaustion(errno);
    return static_cast<bool>(m_folder);
  }

  // Whether the read went through; a failed one marks the pass.
  bool filled(Buffer& buffer, int folder, const char* name, std::size_t cap, Ending ending) {
    const Read read = buffer.fill(folder, name, cap, ending);
    if (read == Read::failed) m_failure = exhaustion(buffer.error());
    return read == Read::ok;
  }

  // The row that an open stat file gives; absent once the process is gone.
  std::optional<ProcessRow> statOf(int stat, std::int32_t pid) {
    if (m_stat.fill(stat, proc::kStatCap, Ending::whole) != Read::ok) return std::nullopt;
    std::optional<proc::Stat> parsed = proc::parseStat(m_stat.text(), pid);
    if (!parsed) return std::nullopt;
    return std::move(parsed->row);
  }

  // What the request guesses will be wanted, read by the pid's path.
  Early prefetched(const Prefetch& guess) {
    Early early;
    if (guess.commandLine)
      if (const std::optional<std::string_view> arguments = text(m_root, m_path("cmdline"), proc::kCommandCap))
        early.commandLine = std::string(*arguments);
    if (guess.outputs) early.outputs = std::array<std::string, 2>{readLinkAt(m_root, m_path("fd/1")),
                                                                   readLinkAt(m_root, m_path("fd/2"))};
    return early;
  }

  // Only the stat at first, by its path: most processes end there. The process's folder is opened
  // only for one that is considered, and its stat read again through it, so that a pid taken over
  // by a new process in between is not taken for the one considered.
  std::optional<ProcessRow> readConsidered(std::int32_t pid) {
    const std::string stat = std::string(m_name) + "/stat";
    if (!filled(m_stat, m_root, stat.c_str(), proc::kStatCap, Ending::whole)) return std::nullopt;
    const std::optional<proc::Stat> first = proc::parseStat(m_stat.text(), pid);
    if (!first || !m_request.considers(first->row)) return std::nullopt;
    std::optional<ProcessRow> row = openFolder() ? readFrom(pid) : std::nullopt;
    if (!row || row->startTicks != first->row.startTicks) return std::nullopt;
    return row;
  }

  // Every file is read through the one folder descriptor, so a pid taken over by a new process in
  // the middle reads as gone rather than as a mix of two processes.
  std::optional<ProcessRow> readFrom(std::int32_t pid) {
    if (!filled(m_stat, m_folder.get(), "stat", proc::kStatCap, Ending::whole)) return std::nullopt;
    std::optional<proc::Stat> stat = proc::parseStat(m_stat.text(), pid);
    if (!stat) return std::nullopt;
    const std::optional<bool> users = isUsers(stat->kernelThread);
    if (!users) return std::nullopt;
    ProcessRow& row = stat->row;
    row.users = *users;
    if (row.users && !readUsers(row, Early{})) return std::nullopt;
    return std::move(row);
  }

  // The folder of a process belongs to its user, except for a process that may not be inspected
  // (not dumpable), whose folder root owns whoever runs it: only then the status file tells. A
  // kernel thread is root's.
  std::optional<bool> isUsers(bool kernelThread) {
    if (kernelThread) return m_request.userId == 0;
    struct stat info {};
    if (::fstat(m_folder.get(), &info) != 0) return std::nullopt;
    if (info.st_uid != 0) return info.st_uid == m_request.userId;
    if (!filled(m_status, m_folder.get(), "status", proc::kStatusCap, Ending::whole)) return std::nullopt;
    const std::optional<std::uint32_t> real = realUserId(m_status.text());
    return real && *real == m_request.userId;
  }

  // The folder of the row's process; opened after its stat was read by path, its stat is read
  // again through it to prove that it still holds the row's process. -1 when it does not.
  int folderOf(const ProcessRow& row) {
    if (m_folder) return m_folder.get();
    if (!openFolder()) return -1;
    Buffer& again = m_status;
    if (!filled(again, m_folder.get(), "stat", proc::kStatCap, Ending::whole)) return -1;
    const std::optional<proc::Stat> stat = proc::parseStat(again.text(), row.pid);
    if (!stat || stat->row.startTicks != row.startTicks) return -1;
    return m_folder.get();
  }

  // The text of a file of the process into m_text: absent when the process is gone or the pass
  // failed; empty when it may not be read.
  std::optional<std::string_view> text(int folder, const char* name, std::size_t cap) {
    const Read read = m_text.fill(folder, name, cap);
    if (read == Read::failed) m_failure = exhaustion(m_text.error());
    if (read == Read::gone || read == Read::failed) return std::nullopt;
    return read == Read::ok ? m_text.text() : std::string_view();
  }

  // False when the process ended meanwhile.
  bool readUsers(ProcessRow& row, Early early) {
    if (m_request.environment && m_request.wantsEnvironment && m_request.wantsEnvironment(row)) {
      const int folder = folderOf(row);
      const std::optional<std::string_view> environment =
          folder < 0 ? std::nullopt : text(folder, "environ", proc::kEnvironmentCap);
      if (!environment) return false;
      m_request.environment(row, *environment);
    }
    if (m_request.wantsCommandLine && m_request.wantsCommandLine(row)) {
      if (!early.commandLine) {
        const int folder = folderOf(row);
        const std::optional<std::string_view> arguments =
            folder < 0 ? std::nullopt : text(folder, "cmdline", proc::kCommandCap);
        if (!arguments) return false;
        early.commandLine = std::string(*arguments);
      }
      row.commandLine = std::move(early.commandLine);
    }
    if (m_request.wantsOutputs && m_request.wantsOutputs(row)) {
      if (early.outputs) {
        row.outputs = std::move(early.outputs);
      } else {
        const int folder = folderOf(row);
        if (folder < 0) return false;
        row.outputs = std::array<std::string, 2>{readLinkAt(folder, "fd/1"), readLinkAt(folder, "fd/2")};
      }
    }
    return true;
  }

  const TableRequest& m_request;
  Buffer m_stat, m_status, m_text;
  std::optional<std::string> m_failure;
  // The process being read.
  int m_root = -1;
  const char* m_name = "";
  proc::ProcessPath m_path;
  Descriptor m_folder;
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
  if (!folder || buffer.fill(folder.get(), "stat", proc::kStatCap, Ending::whole) != Read::ok) return std::nullopt;
  std::optional<ProcessRow> row;
  if (auto stat = proc::parseStat(buffer.text(), pid)) row = std::move(stat->row);
  if (!row) return std::nullopt;
  const Read read = buffer.fill(folder.get(), "cmdline", proc::kCommandCap);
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
  const Read read = buffer.fill(folder.get(), "environ", proc::kEnvironmentCap);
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

ProcessTable readProcessTable(const TableRequest& request) {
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
