#pragma once
// How the pass over /proc reads the files of one process: descriptors closed when they go, one
// buffer reused from process to process, and the fields of a stat text. Used by the pass only.
#include "platform/process_table.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform::proc {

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
  explicit Descriptor(int fd = -1) : m_fd(fd) {}
  ~Descriptor();
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return m_fd; }
  explicit operator bool() const { return m_fd >= 0; }
  void reset(int fd);

 private:
  int m_fd;
};

// What came of reading one file of a process. Failed: the pass itself ran out of something.
enum class Read { ok, denied, gone, failed };

// An error that says nothing about the process but that the pass cannot go on: every later
// process would look gone, and a short table would pass for the whole one.
bool exhausted(int error);
std::string exhaustion(int error);

// How a file ends: where the kernel writes the whole text at once (stat, status), a read that
// leaves room is the last; other files are read until a read gives nothing.
enum class Ending { whole, empty };

// Reused for every process of a pass, so that reading costs no allocation once it has grown.
class Buffer {
 public:
  // The file name below the folder, at most cap bytes of it.
  Read fill(int folder, const char* name, std::size_t cap, Ending ending = Ending::empty);
  // An open file from its start, at most cap bytes of it.
  Read fill(int file, std::size_t cap, Ending ending);
  std::string_view text() const { return {m_bytes.data(), m_length}; }
  // The error of the last call that failed.
  int error() const { return m_error; }
  // Leaves nothing of what was read in memory.
  void wipe();

 private:
  // More room; the block let go is wiped first, as it may hold an environment.
  void grow(std::size_t size);

  std::vector<char> m_bytes;
  std::size_t m_length = 0;
  int m_error = 0;
};

// What a /proc/PID/stat text says.
struct Stat {
  ProcessRow row;
  bool kernelThread = false;
};
// Fields 2 to 5, 9, 10, 12, 22, 50 and 51 of a /proc/PID/stat text.
std::optional<Stat> parseStat(std::string_view stat, std::int32_t pid);

// The path of a file of one process below the /proc folder ("1234/stat"), built in place.
class ProcessPath {
 public:
  void at(const char* pid);
  const char* operator()(const char* name);

 private:
  static constexpr std::size_t kRoom = 64;
  char m_text[kRoom] = {};
  std::size_t m_length = 0;
};

}  // namespace platform::proc
