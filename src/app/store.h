#pragma once
// The one store of the application: what the panel, the tour and the snapshot mode show, the four
// settings, the timer-driven process scan, kills and idle endings, the disk scan and removals.
// Every member is read and written on the main queue only; blocking work runs detached on copies
// and hands its result back to the main queue. Its collaborators (StoreServices) are declared
// apart: a view sees the store's values and actions, never the core behind them.
#include "common/json_fwd.h"
#include "discovery/process.h"
#include "discovery/running_session.h"
#include "discovery/session_group.h"
#include "discovery/time_stamp.h"
#include "disk/disk_item.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

struct CoreServices;
struct Observation;
struct StoreServices;

class Store {
 public:
  struct Freed {
    std::uint64_t bytes = 0;  // memory freed by the kills the banner sums up
    std::int64_t count = 0;   // processes that went away
    TimeStamp stamp;          // the last kill that added to the banner
    bool operator==(const Freed&) const = default;
  };
  struct AutoEnd {
    std::int64_t count = 0;  // idle sessions ended
    TimeStamp date;
    bool operator==(const AutoEnd&) const = default;
  };
  struct DiskFailure {
    std::string id;      // the item whose removal failed
    std::string reason;  // shown unchanged
    bool operator==(const DiskFailure&) const = default;
  };

  // Reads the settings and the last disk list, starts the timer and the first scan.
  explicit Store(StoreServices services);
  ~Store();
  Store(const Store&) = delete;
  Store& operator=(const Store&) = delete;

  // Observers run on every assignment of a published member, before the new value is visible.
  int observe(std::function<void()> observer);
  void unobserve(int token);
  // True while the lists change in one animated step (the observers may animate the change).
  bool listAnimated() const { return m_listAnimated; }

  // The user's home folder, for showing paths with "~"; empty when unknown.
  const std::string& home() const;
  // The store's wall clock: views that test ages against the store's limits read the same time.
  TimeStamp now() const;

  // Processes and sessions: the lists of the last look, and what is being done to them.
  const std::vector<SessionGroup>& orphans() const { return m_orphans; }
  const std::vector<SessionGroup>& live() const { return m_live; }
  const std::vector<RunningSession>& sessions() const { return m_sessions; }
  const std::set<std::int32_t>& killing() const { return m_killing; }
  const std::optional<TimeStamp>& lastScan() const { return m_lastScan; }
  // Why the last look failed (at the processes, or at the disk after them); absent once a look at
  // the processes succeeds. The lists stay as the last good look left them.
  const std::optional<std::string>& lookFailure() const { return m_lookFailure; }
  // Why no look has succeeded since start, while none has: nothing is known of what is left, and
  // no view may say that nothing is. Absent once one has, and while the first is under way.
  std::optional<std::string> firstLookFailure() const { return m_lastScan ? std::nullopt : m_lookFailure; }
  bool scanning() const { return m_scanning; }
  const std::optional<Freed>& freed() const { return m_freed; }
  const std::optional<AutoEnd>& lastAutoEnd() const { return m_lastAutoEnd; }
  // Computed from the lists on every read.
  std::int64_t orphanCount() const;
  std::uint64_t orphanMemory() const;
  std::vector<Proc> killableOrphans() const;
  std::vector<RunningSession> idleSessions() const;
  void refresh();
  void kill(const std::vector<Proc>& procs);
  void kill(const SessionGroup& session);
  void kill(const RunningSession& running);
  void killIdleSessions();

  // Protection: whether the protected patterns spare a process from the bulk kills, and the
  // changes of those patterns that a process row offers (each writes the setting).
  bool isProtected(const Proc& proc) const;
  void protect(const Proc& proc);
  void unprotect(const Proc& proc);

  // Disk: the items of the last disk scan, and their removals.
  const std::vector<DiskItem>& disk() const { return m_disk; }
  bool diskScanning() const { return m_diskScanning; }
  const std::optional<TimeStamp>& diskRead() const { return m_diskRead; }
  const std::set<std::string>& removing() const { return m_removing; }
  std::uint64_t diskFreed() const { return m_diskFreed; }
  const std::optional<DiskFailure>& diskFailure() const { return m_diskFailure; }
  // Computed from the items on every read. What the Disk tab lists of a kind: every worktree and
  // scratch item, a cache only once measured at 100 MiB or more (disk() holds every cache).
  std::vector<DiskItem> diskListed(DiskItem::Kind kind) const;
  // The listed items' sizes that a removal could free: busy ones do not count.
  std::uint64_t diskRemovable() const;
  void refreshDisk();
  void remove(const DiskItem& item);

  // Settings: each assignment writes the defaults at once.
  const std::vector<std::string>& protectedPatterns() const { return m_protectedPatterns; }
  void setProtectedPatterns(std::vector<std::string> patterns);
  std::int64_t idleLimitMinutes() const { return m_idleLimitMinutes; }
  void setIdleLimitMinutes(std::int64_t minutes);
  bool endsIdleSessions() const { return m_endsIdleSessions; }
  void setEndsIdleSessions(bool on);
  std::int64_t interval() const { return m_interval; }
  void setInterval(std::int64_t seconds);
  // The longest refresh interval in force, in seconds (a day): the timer takes a longer one
  // assigned, and a start a longer one stored, as this.
  static constexpr std::int64_t kMaxInterval = 86400;
  // The welcome tour was seen: "tourSeen" in the defaults is 1 or more. Ending the tour marks it.
  bool tourSeen() const;
  void markTourSeen();

  // The login item: its real state, not a stored setting, read again on every call; switching it
  // gives absent on success, else the reason, unchanged.
  bool launchesAtLogin() const;
  std::optional<std::string> setLaunchAtLogin(bool on);

 private:
  // When a look began: its place among the store's looks, which no change of the wall clock can
  // upset, and the wall clock then, which "Updated" shows.
  struct LookTime {
    std::uint64_t order = 0;
    TimeStamp wall;
  };
  struct Scan {  // what a process scan hands back
    std::vector<SessionGroup> orphans;
    std::vector<SessionGroup> live;
    std::vector<RunningSession> sessions;
    std::optional<std::string> failure;  // the look failed: nothing else is set
    LookTime taken;
  };
  // What the automatic ending sets out to end, and what it said of it.
  struct AutoEnding {
    std::vector<RunningSession> sessions;  // as the look listed them
    AutoEnd record;                        // what lastAutoEnd says of this ending
    std::optional<AutoEnd> before;         // what it said before
  };
  struct KillDone;   // what a kill hands back
  struct DiskScan;   // the working state of one disk scan
  struct Removed;    // what a removal hands back

  // A way back to the store that outlives it: the work reaches the store only if it still exists.
  struct Back {
    std::function<void(std::function<void()>)> main;
    std::weak_ptr<Store*> self;
    // From a worker thread: queues the work on the main queue.
    void post(std::function<void(Store&)> work) const;
    // From the main queue (a timer's callback): runs the work now.
    void run(const std::function<void(Store&)>& work) const;
  };
  Back back() const;

  void willChange();
  template <class T>
  void publish(T& member, T value) {
    willChange();
    member = std::move(value);
  }
  void animated(const std::function<void()>& change);

  // The timer (store.cpp).
  void startTimer();

  // Settings (store_settings.cpp).
  void readSettings();
  void write(const std::string& key, json::Value value);

  // Refresh, kills, the banner and the automatic ending (store_processes.cpp).
  // Places a look that begins now among the store's looks: right before it, or in its place when
  // none could be taken.
  static LookTime beginLook(const CoreServices& core, std::atomic<std::uint64_t>& looks);
  // Groups and sorts what one look saw; blocking, on a worker thread.
  static Scan digest(const CoreServices& core, Observation observation, LookTime taken);
  // One look, digested; failed when memory, threads or processes ran out on the way.
  static Scan lookAt(const CoreServices& core, std::atomic<std::uint64_t>& looks);
  static Scan failedScan(std::string reason, LookTime taken);
  void scanned(Scan scan);
  void publishScan(Scan scan);
  void endIdleAutomatically();
  std::vector<Proc> endingList(const std::vector<RunningSession>& idle) const;
  void kill(const std::vector<Proc>& procs, std::optional<AutoEnding> automatic);
  void killed(KillDone done);
  void countSpared(const AutoEnding& ending, std::int64_t spared);
  void announceFreed(std::uint64_t bytes, std::int64_t count);
  void timerTick();

  // Disk scan and removal (store_disk.cpp).
  void readDiskItems();
  void diskListed(std::shared_ptr<DiskScan> scan);
  void startNext();
  void partFailed(DiskScan& scan, std::string reason);
  void measured(const std::string& id, std::optional<std::uint64_t> bytes, std::optional<std::string> failure);
  void scratchFound(std::vector<DiskItem> scratch, std::optional<std::string> failure);
  // read: the list was read whole, and is kept as the last disk list.
  void diskScanEnded(bool read);
  void show(const std::vector<DiskItem>& items);
  // Measures, removes and looks again; blocking, on a worker thread.
  static Removed removal(const CoreServices& core, std::atomic<std::uint64_t>& looks, const DiskItem& item);
  static Removed unfinished(const DiskItem& item, const std::string& reason, LookTime taken);
  void removed(Removed result);

  const std::unique_ptr<StoreServices> m_services;
  std::shared_ptr<Store*> m_self;
  std::map<int, std::function<void()>> m_observers;
  int m_nextObserver = 0;
  bool m_listAnimated = false;

  std::vector<SessionGroup> m_orphans;
  std::vector<SessionGroup> m_live;
  std::vector<RunningSession> m_sessions;
  std::set<std::int32_t> m_killing;
  std::optional<TimeStamp> m_lastScan;
  std::optional<std::string> m_lookFailure;
  bool m_scanning = false;
  std::optional<Freed> m_freed;
  std::vector<std::string> m_protectedPatterns;
  std::int64_t m_idleLimitMinutes = 120;
  bool m_endsIdleSessions = false;
  std::optional<AutoEnd> m_lastAutoEnd;
  std::int64_t m_interval = 30;
  std::vector<DiskItem> m_disk;
  bool m_diskScanning = false;
  std::optional<TimeStamp> m_diskRead;
  std::set<std::string> m_removing;
  std::uint64_t m_diskFreed = 0;
  std::optional<DiskFailure> m_diskFailure;

  std::shared_ptr<DiskScan> m_diskScan;  // the running disk scan, touched on the main queue only
  bool m_rereadDiskWhenDone = false;
  std::set<std::string> m_removedDuringScan;
  std::function<void()> m_timer;  // cancels the scan timer
  bool m_rescanWhenDone = false;
  // Looks begun so far, counted on the workers that take them.
  std::shared_ptr<std::atomic<std::uint64_t>> m_looks = std::make_shared<std::atomic<std::uint64_t>>(0);
  // The place of the newest look the store acted on (or of the kill that edited the lists since):
  // an older look is not shown.
  std::uint64_t m_shownLook = 0;
  // Own processes of sessions that outlived an automatic ending; spared by the automatic ending
  // until the next timer tick, so that each kill's refresh does not end them again at once.
  std::set<std::int32_t> m_autoEndSurvivors;
};
