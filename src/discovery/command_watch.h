#pragma once
// Remembers which session started each process group that a claude process put its commands in,
// because such a group may show no environment to ps. Linux has no unprivileged fork events, so
// one thread looks at the children of every watched claude process when it is first watched and
// then once a second.
#include "discovery/group_watch.h"
#include "platform/defaults.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

class CommandWatch final : public Scanner::GroupWatch {
 public:
  struct Command {
    std::string session;          // the session of the claude process that started the group
    std::int32_t claude = 0;      // that claude process
    std::int32_t witness = 0;     // the group's lowest live member at the last settle; 0 if none yet
    double witnessStarted = 0;    // the witness's start, seconds since 1970; 0 until set
    double noted = 0;             // when the group was recorded, seconds since 1970
    bool operator==(const Command&) const = default;
  };
  using Commands = std::unordered_map<std::int32_t, Command>;  // by process-group ID

  // What the watcher asks of the system; tests hand in fakes and drive the queue themselves.
  struct Services {
    platform::Defaults* defaults = nullptr;  // where "commandGroups" lives; null keeps nothing
    // Save the records after each settle: the application does; the command line only reads them.
    bool keeps = false;
    std::function<double()> now;             // seconds since 1970
    std::function<std::vector<std::int32_t>(std::int32_t pid)> childPids;
    std::function<std::optional<std::int32_t>(std::int32_t pid)> processGroup;
    // Run the watcher's own thread (from the first watch); false leaves the queue to the caller.
    bool polls = true;
  };

  // The real clock and /proc, with the records under "commandGroups" of defaults (none: nothing
  // is read or kept).
  static Services system(platform::Defaults* defaults, bool keeps);

  // Loads the stored records. Its thread starts with the first watch and ends with it.
  explicit CommandWatch(Services services);
  ~CommandWatch() override;
  CommandWatch(const CommandWatch&) = delete;
  CommandWatch& operator=(const CommandWatch&) = delete;

  // The record of a command group in force, by its process-group ID; absent when none is.
  std::optional<Command> command(std::int32_t group) const;

  // Once per scan, before watch: stored records are decided, groups without members for 60 s go,
  // and each group's witness follows its lowest live member.
  void settle(const Groups& groups, const Ages& ages) override;
  // Once per scan: the claude processes to watch from now on, with their session IDs.
  void watch(const Sessions& sessions) override;
  std::optional<Scanner::WatchedGroup> watchedGroup(std::int32_t group) const override;

  // The queue's work, which the watcher's thread does by itself: note each newly watched pid,
  // and once a second every watched pid. Public so that tests without the thread can run it.
  void runQueued();
  void noteAll();

 private:
  void note(std::int32_t startedBy);
  bool watching() const;
  void poll();

  Services m_services;
  // Guards the four members below; never held together with m_queueLock.
  mutable std::mutex m_lock;
  Commands m_commands;                  // the command groups in force
  Commands m_unchecked;                 // stored records waiting for the first settle
  Sessions m_sessions;                  // the claude processes being watched
  std::set<std::int32_t> m_sources;     // the pids that the thread looks at each second

  std::mutex m_queueLock;               // guards the two members below; never held with m_lock
  std::condition_variable m_wake;
  std::vector<std::int32_t> m_queued;   // newly watched pids to note at once
  bool m_stopping = false;
  std::thread m_thread;                 // started under m_queueLock
};
