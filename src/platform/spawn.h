#pragma once
// Starts a system program by absolute path (no shell, no search path) and collects one of its
// output streams. Blocking; safe to call from many threads at once.
#include <chrono>
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace platform {

// A hung program must not stop every later scan: past this the child is killed.
inline constexpr std::chrono::milliseconds kSpawnTimeLimit{60'000};
// Far above any real listing; a child that prints more is killed rather than filling our memory.
inline constexpr std::size_t kSpawnOutputLimit = 64 * 1024 * 1024;

// Which of the child's streams is read; both: the two as one, as a terminal shows them.
enum class PipedStream { output, error, both };

struct SpawnRequest {
  std::string program;                          // absolute path of the executable
  std::vector<std::string> arguments{};         // after the program path, which is argument 0
  std::map<std::string, std::string> environment{};  // merged over ours; empty: ours unchanged
  PipedStream piped = PipedStream::output;      // a stream not read goes to /dev/null
  std::chrono::milliseconds timeLimit = kSpawnTimeLimit;
  std::size_t outputLimit = kSpawnOutputLimit;  // bytes of the piped stream kept at most
  // An open folder the child starts in (the very folder, whatever its path leads to by then);
  // -1: ours.
  int workingFolder = -1;
};

struct SpawnResult {
  std::string output;                      // raw bytes of the piped stream, as far as it was read
  std::optional<std::string> launchError;  // why the program could not start
  // Set when that was for want of processes, memory or descriptors (see common/shortage.h): the
  // program's answer is then missing, not negative.
  const char* shortage = nullptr;
  std::optional<int> exitStatus;           // set when the child exited normally
  std::optional<int> signal;               // set when a signal ended the child
  bool timedOut = false;                   // the time limit passed and the child was killed
  bool overflowed = false;                 // it printed past the output limit and was killed
};

SpawnResult spawn(const SpawnRequest& request);

}  // namespace platform
