#pragma once
// The space that removing some folders would give back: the allocated size of every regular file
// below them, a hard-linked file counted once and only when all of its links lie inside them.
#include "disk/folder_tally.h"
#include "platform/dir_listing.h"

#include <condition_variable>
#include <cstdint>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

// One instance per measurement, never shared. Folders are walked in parallel by a small pool
// whose threads take them from one queue, so no thread ever blocks waiting on another's folder.
class FolderSize {
 public:
  // Blocking. A path that is missing, a plain file or a symbolic link measures 0. Memory that runs
  // out on any of its threads is thrown here, on the caller's (a size cut short is no size).
  static std::uint64_t measure(const std::vector<std::string>& paths);

 private:
  struct Linked {
    std::uint64_t met = 0;    // links found so far
    std::uint64_t names = 0;  // link count
    std::uint64_t bytes = 0;
  };
  // A folder still to walk: a root path, or a name inside an open parent.
  struct Job {
    std::shared_ptr<platform::Folder> parent;
    std::string name;
  };

  explicit FolderSize(unsigned threads) : m_maxThreads(threads) {}

  void work();
  void walk(Job job, std::unique_lock<std::mutex>& lock);
  void merge(const FolderTally& tally);
  void schedule(std::vector<Job>& jobs);
  void grow(std::size_t pending);
  std::uint64_t result() const;

  std::mutex m_lock;  // guards everything below
  std::uint64_t m_total = 0;
  std::unordered_map<platform::FileId, Linked> m_linked;
  std::vector<Job> m_queue;  // taken last-in first-out, which keeps few folders open at once
  unsigned m_busy = 0;       // threads walking a folder
  unsigned m_waiting = 0;    // threads waiting for a folder
  std::condition_variable m_wake;
  std::exception_ptr m_failure;  // the first walk that failed
  std::vector<std::thread> m_helpers;
  unsigned m_maxThreads;
};
