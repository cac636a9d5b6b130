#include "disk/folder_size.h"

#include "platform/cores.h"

#include <algorithm>
#include <utility>

namespace {

// Past this, more threads mostly queue on the file system's own locks; the store also runs up to
// four measurements at once.
constexpr unsigned kMaxThreads = 8;

}  // namespace

std::uint64_t FolderSize::measure(const std::vector<std::string>& paths) {
  FolderSize size(std::clamp(platform::usableCores(), 1u, kMaxThreads));
  std::vector<std::thread> helpers;
  {
    std::lock_guard lock(size.m_lock);
    // Taken last-in first-out, so the first path is walked first.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) size.m_queue.push_back({nullptr, *path});
  }
  size.work();
  {
    std::lock_guard lock(size.m_lock);
    helpers.swap(size.m_helpers);
  }
  for (std::thread& helper : helpers) helper.join();
  // A walk cut short leaves a size too small to pass for the folders'.
  if (size.m_failure) std::rethrow_exception(size.m_failure);
  return size.result();
}

// Each thread, the caller's included, takes folders until none is left and none is being walked
// (a folder being walked may still add subfolders), or until a walk failed.
void FolderSize::work() {
  std::unique_lock lock(m_lock);
  while (!m_failure) {
    if (m_queue.empty()) {
      if (m_busy == 0) break;
      ++m_waiting;
      m_wake.wait(lock);
      --m_waiting;
      continue;
    }
    Job job = std::move(m_queue.back());
    m_queue.pop_back();
    ++m_busy;
    try {
      walk(std::move(job), lock);
    } catch (...) {  // memory ran out: the others stop too, and the caller throws it on
      if (!lock.owns_lock()) lock.lock();
      m_failure = std::current_exception();
    }
    --m_busy;
  }
  m_wake.notify_all();
}

// Entered and left with the lock held; it is taken again only to add one folder's findings.
void FolderSize::walk(Job job, std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  std::optional<FolderTally> tally;
  std::vector<Job> subfolders;
  {
    std::optional<platform::Folder> folder = job.parent ? job.parent->child(job.name) : platform::Folder::open(job.name);
    job = {};  // lets the parent close here rather than under the lock
    std::optional<std::vector<platform::DirEntry>> entries;
    if (folder) entries = folder->entries();
    if (entries) {
      tally = tallyEntries(*folder, std::move(*entries));
      auto shared = std::make_shared<platform::Folder>(std::move(*folder));
      subfolders.reserve(tally->subfolders.size());
      for (std::string& name : tally->subfolders) subfolders.push_back({shared, std::move(name)});
    }
  }
  lock.lock();
  if (!tally) return;
  merge(*tally);
  schedule(subfolders);
}

void FolderSize::merge(const FolderTally& tally) {
  m_total += tally.bytes;
  for (const LinkedFile& file : tally.linked) {
    auto entry = m_linked.try_emplace(file.id, Linked{0, file.names, file.bytes}).first;
    ++entry->second.met;
  }
}

void FolderSize::schedule(std::vector<Job>& jobs) {
  for (Job& job : jobs) m_queue.push_back(std::move(job));
  std::size_t wakes = std::min<std::size_t>(jobs.size(), m_waiting);
  for (std::size_t i = 0; i < wakes; ++i) m_wake.notify_one();
  grow(m_queue.size());
}

// Starts helpers while there are more folders waiting than threads to take them; the calling
// thread takes one itself.
void FolderSize::grow(std::size_t pending) {
  std::size_t idle = m_waiting + 1;
  while (pending > idle && m_helpers.size() + 1 < m_maxThreads) {
    try {
      m_helpers.emplace_back([this] { work(); });
    } catch (...) {  // no thread to be had: carry on with those running
      m_maxThreads = static_cast<unsigned>(m_helpers.size() + 1);
      return;
    }
    ++idle;
  }
}

std::uint64_t FolderSize::result() const {
  std::uint64_t sum = m_total;
  for (const auto& [id, file] : m_linked)
    if (file.met >= file.names) sum += file.bytes;
  return sum;
}
