/*
 * Gives the pieces for reading /proc file by file: a descriptor that owns its fd, a buffer that
 * keeps its storage from one process to the next and wipes any storage it lets go, a parser for
 * /proc/PID/stat, and a fixed-size path builder. The caller points ProcessPath at a pid, names a
 * file through it, fills the Buffer from that path and parses the text. A failed fill tells
 * whether the process is gone, could not be read, or the pass itself ran out of something.
 */
#include "platform/proc_reading.h"

#include "common/shortage.h"
#include "common/text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::proc {

namespace {

constexpr std::uint64_t kKernelThread = 0x00200000;  // PF_KTHREAD among the flags of field 9

// The fields of a /proc/PID/stat text after the task name, one after another. The kernel writes
// them with one space between and a line break at the end.
class StatFields {
 public:
  explicit StatFields(std::string_view rest) : m_at(rest.data()), m_end(rest.data() + rest.size()) {}
  // The next field; empty once there is none.
  std::string_view next() {
    while (m_at < m_end && (*m_at == ' ' || *m_at == '\n')) ++m_at;
    const char* start = m_at;
    const void* space = std::memchr(m_at, ' ', static_cast<std::size_t>(m_end - m_at));
    m_at = space ? static_cast<const char*>(space) : m_end;
    std::string_view field(start, static_cast<std::size_t>(m_at - start));
    // The last field ends with the line.
    if (!field.empty() && field.back() == '\n') field.remove_suffix(1);
    return field;
  }

 private:
  const char* m_at;
  const char* m_end;
};

}  // namespace

Descriptor::~Descriptor() {
  if (m_fd >= 0) ::close(m_fd);
}

void Descriptor::reset(int fd) {
  // The old fd is closed before the new one is taken, so a reset never leaks it.
  if (m_fd >= 0) ::close(m_fd);
  m_fd = fd;
}

bool exhausted(int error) { return shortage::of(error, nullptr) != nullptr; }

// Call this only when exhausted(error) holds: otherwise shortage::of gives null here, and no
// std::string may be built from null.
std::string exhaustion(int error) { return shortage::of(error, nullptr); }

Read Buffer::fill(int folder, const char* name, std::size_t cap, Ending ending) {
  // The length is cleared before the open, so a failed fill leaves text() empty.
  m_length = 0;
  Descriptor file(::openat(folder, name, O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  if (!file) {
    m_error = errno;
    // A shortage is checked first, because it says nothing about the process; only then do
    // permission errors count as denied and every other open error as gone.
    if (exhausted(m_error)) return Read::failed;
    return m_error == EACCES || m_error == EPERM ? Read::denied : Read::gone;
  }
  return fill(file.get(), cap, ending);
}

Read Buffer::fill(int file, std::size_t cap, Ending ending) {
  m_length = 0;
  for (;;) {
    // The buffer grows only when full: first to 4096 bytes, then by doubling, never past cap. Once
    // it is full at cap the read stops with ok, so the text is cut at cap bytes.
    if (m_length == m_bytes.size()) {
      if (m_length >= cap) break;
      grow(std::min(cap, std::max<std::size_t>(4096, 2 * m_bytes.size())));
    }
    const ssize_t count = ::read(file, m_bytes.data() + m_length, m_bytes.size() - m_length);
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      m_error = errno;
      // ESRCH means the process ended during the read; any other read error is reported as denied.
      return m_error == ESRCH ? Read::gone : Read::denied;
    }
    if (count == 0) break;
    m_length += static_cast<std::size_t>(count);
    // For a whole file a short read is the last, which saves an extra read per file; for
    // Ending::empty the loop reads until read returns 0.
    if (ending == Ending::whole && m_length < m_bytes.size()) break;
  }
  return Read::ok;
}

void Buffer::wipe() {
  // The whole capacity is wiped, not just m_length bytes, so bytes left from an earlier and longer
  // text are cleared as well.
  if (!m_bytes.empty()) ::explicit_bzero(m_bytes.data(), m_bytes.size());
  m_length = 0;
}

void Buffer::grow(std::size_t size) {
  std::vector<char> larger(size);
  // Only the m_length bytes in use are copied; the rest of the new block stays zero.
  std::copy_n(m_bytes.data(), m_length, larger.data());
  if (!m_bytes.empty()) ::explicit_bzero(m_bytes.data(), m_bytes.size());
  m_bytes.swap(larger);
}

// The task name may hold spaces and ")", so the fields after it count from the last ")". Fields
// past 22 are missing on old kernels.
std::optional<Stat> parseStat(std::string_view stat, std::int32_t pid) {
  // The name runs from the first "(" to the last ")", so "12 (a) b) S 1 ..." gives the name "a)
  // b".
  const std::size_t open = stat.find('('), close = stat.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  Stat parsed;
  ProcessRow& row = parsed.row;
  row.pid = pid;
  row.name.assign(stat.substr(open + 1, close - open - 1));
  StatFields fields(stat.substr(close + 1));
  std::optional<std::int32_t> parent, group;
  std::optional<std::uint64_t> start;
  // Fields are numbered as proc(5) numbers them. The loop stops at the first missing field, so
  // fields that an older kernel does not write keep their defaults.
  for (int field = 3; field <= 51; ++field) {
    const std::string_view value = fields.next();
    if (value.empty()) break;
    switch (field) {
      case 3: if (value.size() == 1) row.state = value.front(); break;
      case 4: parent = readNumber<std::int32_t>(value); break;
      case 5: group = readNumber<std::int32_t>(value); break;
      case 9: parsed.kernelThread = (readNumber<std::uint64_t>(value).value_or(0) & kKernelThread) != 0; break;
      // The minor and major fault counts are added together into one figure.
      case 10: case 12: row.faults += readNumber<std::uint64_t>(value).value_or(0); break;
      case 22: start = readNumber<std::uint64_t>(value); break;
      case 50: row.environmentStart = readNumber<std::uint64_t>(value).value_or(0); break;
      case 51: row.environmentEnd = readNumber<std::uint64_t>(value).value_or(0); break;
      default: break;
    }
  }
  // Parent, group and start time are required; a stat text without any of them is rejected as a
  // whole.
  if (!parent || !group || !start) return std::nullopt;
  row.parent = *parent;
  row.group = *group;
  row.startTicks = *start;
  return parsed;
}

void ProcessPath::at(const char* pid) {
  // The pid is cut to leave at least 16 bytes for the slash, the file name and the terminator;
  // "1234" becomes "1234/".
  m_length = std::min(std::strlen(pid), kRoom - 16);
  std::memcpy(m_text, pid, m_length);
  m_text[m_length++] = '/';
}

const char* ProcessPath::operator()(const char* name) {
  // Each call writes the name after the pid's slash, over the previous one, so "stat" gives
  // "1234/stat"; a name too long for the room left is cut short.
  const std::size_t length = std::min(std::strlen(name), kRoom - m_length - 1);
  std::memcpy(m_text + m_length, name, length);
  m_text[m_length + length] = '\0';
  return m_text;
}

}  // namespace platform::proc
