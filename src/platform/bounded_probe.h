#pragma once
// Reads of paths that users' processes chose (their working folders, git's files there,
// transcripts) can block for ever on a file system that stopped answering, beyond any signal.
// Such a probe runs on a thread of its own and the caller waits for it only until a deadline; a
// probe that misses it is abandoned, never joined, and ends on its own whenever the kernel lets it.
#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

namespace platform {

inline constexpr std::chrono::milliseconds kProbeDeadline{3000};
// Past this many abandoned probes still stuck on one mounted file system, every probe of a path on
// it is refused until one of them ends; paths elsewhere are still probed.
inline constexpr std::size_t kStuckProbeLimit = 64;

namespace detail {
// True when work ended within deadline. Refused (false, work never run) while an abandoned probe
// of the same key is still stuck, or while kStuckProbeLimit of them are on the key's mount. A
// probe that cannot be made (no thread to be had), or whose work ran out of memory, threads or
// processes in time, throws that shortage here (see common/shortage.h): it is not an answer that
// did not come but a look cut short.
bool runBounded(const std::string& key, std::function<void()> work, std::chrono::milliseconds deadline);
}  // namespace detail

// work's answer, or absent when it did not come in time or the probe was refused. key names what
// is probed (the same question gives the same key), so that a path that hangs costs one stuck
// thread, not one per scan: a few words, then the path whose file system answers (the rest of
// the line), e.g. "worktree /home/me/shop". That path's mount, found in the mount table by text
// alone (the path itself is never touched), is what a run of stuck probes shuts out. work may
// outlive the call: it must own all it touches (capture by value). A shortage is thrown, never
// taken for a missing answer.
template <typename Work>
auto boundedProbe(const std::string& key, Work work, std::chrono::milliseconds deadline = kProbeDeadline)
    -> std::optional<std::invoke_result_t<Work&>> {
  using Answer = std::invoke_result_t<Work&>;
  auto answer = std::make_shared<std::optional<Answer>>();
  const bool answered = detail::runBounded(
      key, [answer, work = std::move(work)]() mutable { answer->emplace(work()); }, deadline);
  if (!answered) return std::nullopt;
  return std::move(*answer);
}

// Abandoned probes that have not ended yet.
std::size_t stuckProbes();

}  // namespace platform
