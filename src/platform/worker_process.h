#pragma once
// A command's work done by a child process that reports its status over a pipe, so that the
// program the user waits for ends as soon as the work is done. A probe stuck in the kernel on a
// file system that stopped answering can be neither interrupted nor killed, and the process that
// holds it can neither finish exiting nor let go of its open files; such a worker is left behind
// and holds nothing the user waits on (the shell, or a reader of our output).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace platform {

struct WorkerEnd {
  int status = 0;
  // Why what the work printed did not all reach our standard output (a full disk, say); absent
  // when it did, and when the reader of a pipe went away, which asked for nothing more.
  std::optional<std::string> lostOutput;

  bool operator==(const WorkerEnd&) const = default;
};

// Runs work in a child process whose standard output and error are copied to ours, and returns
// work's status once it reports. Standard input of the work is empty; the child is killed when
// this process ends first. A worker that left no probe
// stuck is waited for until it has ended, and its exit status wins (a signal gives 128 plus its
// number), so what runs at its exit still shows. Falls back to work in this process when no child
// can be made. Call it before any thread exists: only the calling thread goes on in the child,
// which never returns from here. Work that runs in this process reports its own lost output.
WorkerEnd runInWorker(const std::function<int()>& work);

// In such a worker, the process that waits for its report: ours as much as the worker itself.
// 0 in every other process.
std::int32_t frontPid();

}  // namespace platform
