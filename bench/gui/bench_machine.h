#pragma once
// A made-up machine for the panel's benchmarks: the store's look returns the table as it stands,
// and detached and main work wait in two queues the benchmark drains, so that it times the main
// thread's share alone. Leftovers come in groups of one closed session each; open
// sessions carry background processes; live groups belong to sessions no listed session owns.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/store.h"
#include "app/store_services.h"
#include "controls/animation.h"
#include "discovery/scanner.h"
#include "platform/defaults.h"

struct MachineSize {
  int leftoverGroups = 0;
  int perLeftoverGroup = 0;
  int openSessions = 0;
  int perOpenSession = 0;  // background processes of each open session
  int liveGroups = 0;
  int perLiveGroup = 0;
};

class BenchMachine final : public ProcessLook,
                           public ProcessKiller,
                           public WallClock,
                           public DiskCleanup,
                           public SessionInfo::Transcripts {
 public:
  explicit BenchMachine(MachineSize size) : m_size(size) {
    char pattern[] = "/tmp/tavlin-bench-XXXXXX";
    m_folder = mkdtemp(pattern);
    m_defaults = std::make_unique<platform::Defaults>(m_folder + "/defaults.json");
    for (int g = 0; g < size.leftoverGroups; ++g) addLeftoverGroup(g);
    for (int g = 0; g < size.liveGroups; ++g) addGroup(500000 + g * 100, "live-" + std::to_string(g), true,
                                                       size.perLiveGroup);
    for (int s = 0; s < size.openSessions; ++s) addSession(s);
  }
  ~BenchMachine() { std::filesystem::remove_all(m_folder); }
  BenchMachine(const BenchMachine&) = delete;
  BenchMachine& operator=(const BenchMachine&) = delete;

  // Leftover group g: session "session-<g>", pids from 10000 + g * 100.
  void addLeftoverGroup(int g) {
    addGroup(10000 + g * 100, "session-" + std::to_string(g), false, m_size.perLeftoverGroup);
  }
  // Drops the first leftover group of the table.
  void dropFirstLeftoverGroup() {
    const std::string first = procs.front().sessionID;
    std::erase_if(procs, [&first](const Proc& proc) { return proc.sessionID == first; });
  }
  // Every process a second older, open sessions too.
  void age() {
    for (Proc& proc : procs) proc.age += 1;
    for (RunningSession& session : sessions) {
      session.process.age += 1;
      for (Proc& proc : session.procs) proc.age += 1;
    }
  }

  // The look returns the table as it stands; nothing is killed, and the disk holds nothing.
  Observation observe() override { return Observation{procs, sessions, {}, std::nullopt}; }
  std::vector<SessionGroup> group(const std::vector<Proc>& list) override { return Scanner::group(list, *this); }
  std::vector<RunningSession> unchangedSessions(const std::vector<RunningSession>& listed) override {
    return listed;
  }
  Killer::Outcome terminate(const std::vector<Proc>&, double) override { return {}; }
  bool alive(const Proc&) override { return true; }
  TimeStamp now() const override { return std::chrono::system_clock::now(); }
  Disk::Context context(const Observation&) override { return {}; }
  std::vector<DiskItem> worktrees(const Disk::Context&) override { return {}; }
  std::vector<DiskItem> caches() override { return {}; }
  std::vector<DiskItem> scratch(const Disk::Context&) override { return {}; }
  std::uint64_t measure(const std::vector<std::string>&) override { return 0; }
  Disk::RemovalOutcome remove(const DiskItem&, const Disk::Context&) override { return {}; }
  SessionInfo::Infos lookup(const std::vector<std::string>& sessionIDs) override {
    return SessionInfo::lookupEach(sessionIDs,
                                   [](const std::string&) { return SessionInfo::Info{"project", std::nullopt}; });
  }

  StoreServices services() {
    StoreServices s{{*this, *this, *this, *this}};
    s.defaults = m_defaults.get();
    s.setLoginItem = [](bool) { return std::optional<std::string>(); };
    s.sleepClock = [] { return std::chrono::nanoseconds(0); };
    s.home = "/home/me";
    s.executor = {[this](Priority, std::function<void()> work) {
                    m_detached.push_back(std::move(work));
                    return true;
                  },
                  [this](std::function<void()> work) { m_main.push_back(std::move(work)); }};
    s.scheduler = {[](std::chrono::seconds, std::function<void()>) -> TimerCancel { return [] {}; },
                   [](std::chrono::nanoseconds, std::function<void()>) {}};
    return s;
  }

  // What the store handed a worker: a look, which then hands its result to the main queue.
  void runDetached() { run(m_detached); }
  // What the store handed the main queue: a look's publication, a refresh's follow-up.
  void runMain() { run(m_main); }
  // Both, until neither holds anything.
  void settle() {
    while (!m_detached.empty() || !m_main.empty()) {
      runDetached();
      runMain();
    }
  }

  std::vector<Proc> procs;
  std::vector<RunningSession> sessions;

 private:
  static void run(std::deque<std::function<void()>>& queue) {
    while (!queue.empty()) {
      auto work = std::move(queue.front());
      queue.pop_front();
      work();
    }
  }

  static Proc makeProc(std::int32_t pid, const std::string& session, bool alive, int i) {
    Proc proc;
    proc.pid = pid;
    proc.ppid = 1;
    proc.group = pid;
    proc.sessionID = session;
    proc.sessionAlive = alive;
    proc.age = 600 + i;
    proc.memory = static_cast<std::uint64_t>(i + 1) * 1024 * 1024;
    proc.command = "node /home/me/src/" + session + "/server.js --port " + std::to_string(3000 + i);
    proc.path = "/usr/bin/node";
    proc.ports = {std::to_string(3000 + i)};
    proc.cwd = "/home/me/src/" + session;
    return proc;
  }

  void addGroup(std::int32_t firstPid, const std::string& session, bool alive, int count) {
    for (int i = 0; i < count; ++i) procs.push_back(makeProc(firstPid + i, session, alive, i));
  }

  void addSession(int s) {
    RunningSession session;
    const std::string id = "open-" + std::to_string(s);
    session.process = makeProc(700000 + s * 100, id, true, 0);
    session.process.command = "claude";
    session.sessionID = id;
    session.project = "project";
    session.title = "Tidy the checkout tests " + std::to_string(s);
    session.status = s % 3 == 0 ? RunningSession::Status::idle() : RunningSession::Status::busy();
    if (s % 3 == 0) session.statusSince = std::chrono::system_clock::now() - std::chrono::minutes(5 + s);
    for (int i = 0; i < m_size.perOpenSession; ++i)
      session.procs.push_back(makeProc(700001 + s * 100 + i, id, true, i));
    sessions.push_back(std::move(session));
  }

  MachineSize m_size;
  std::string m_folder;
  std::unique_ptr<platform::Defaults> m_defaults;
  std::deque<std::function<void()>> m_detached;
  std::deque<std::function<void()>> m_main;
};

inline void countCores(benchmark::State& state) {
  state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}

// The widgets a change made and dropped under a root, over a benchmark's iterations. They are
// guarded, so that one deleted and another made at its address count as one dropped, one made.
class WidgetTurnover {
 public:
  void before(const QWidget& root) {
    const QList<QWidget*> all = root.findChildren<QWidget*>();
    m_before.assign(all.begin(), all.end());
  }
  void after(const QWidget& root) {
    const auto gone =
        std::count_if(m_before.begin(), m_before.end(), [](const QPointer<QWidget>& w) { return w.isNull(); });
    const auto kept = static_cast<double>(m_before.size()) - static_cast<double>(gone);
    m_dropped += static_cast<double>(gone);
    m_made += static_cast<double>(root.findChildren<QWidget*>().size()) - kept;
  }
  void report(benchmark::State& state) const {
    state.counters["widgets_made"] = benchmark::Counter(m_made, benchmark::Counter::kAvgIterations);
    state.counters["widgets_dropped"] = benchmark::Counter(m_dropped, benchmark::Counter::kAvgIterations);
  }

 private:
  std::vector<QPointer<QWidget>> m_before;
  double m_made = 0, m_dropped = 0;
};

// The benchmarks' main: off screen, animation off.
inline int runPanelBenchmarks(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  animation::setEnabled(false);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
