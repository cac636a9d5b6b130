// The Leftover tab following the store: 200 leftovers in 40 groups, refreshed by scans in which
// only the ages changed (goal: laid out again within 16 ms) and by scans that swap one group for
// a new one, and made afresh as a tab switch makes it. Counts the widgets each refresh made and dropped (a refresh that keeps every identity
// should make and drop none). Runs off screen with animation off.
//   build/bench/leftover_refresh_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <memory>
#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "app/store.h"
#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "controls/animation.h"
#include "discovery/scanner.h"
#include "panel/tab_pages.h"

namespace {

constexpr int kGroups = 40;
constexpr int kPerGroup = 5;

// A made-up machine: the scan returns the table as it stands, detached work runs at once and main
// work waits in a queue the benchmark drains.
struct World {
  World() {
    char pattern[] = "/tmp/tavlin-bench-XXXXXX";
    folder = mkdtemp(pattern);
    defaults = std::make_unique<platform::Defaults>(folder + "/defaults.json");
    for (int g = 0; g < kGroups; ++g) addGroup(g);
  }
  ~World() { std::filesystem::remove_all(folder); }

  void addGroup(int g) {
    for (int i = 0; i < kPerGroup; ++i) {
      Proc proc;
      proc.pid = 10000 + g * 100 + i;
      proc.ppid = 1;
      proc.sessionID = "session-" + std::to_string(g);
      proc.age = 600 + i;
      proc.memory = (i + 1) * 1024 * 1024;
      proc.command = "node /home/me/src/project-" + std::to_string(g) + "/server.js --port " + std::to_string(3000 + i);
      proc.ports = {std::to_string(3000 + i)};
      proc.cwd = "/home/me/src/project-" + std::to_string(g);
      procs.push_back(proc);
    }
  }

  StoreServices services() {
    StoreServices s;
    s.core.observe = [this] { return Observation{procs, {}, {}, std::nullopt}; };
    s.core.group = [](const std::vector<Proc>& list) {
      Scanner::Services lookups;
      lookups.lookup = [](const std::vector<std::string>& sessionIDs) {
        return SessionInfo::lookupEach(sessionIDs,
                                       [](const std::string&) { return SessionInfo::Info{"project", std::nullopt}; });
      };
      return Scanner::group(list, lookups);
    };
    s.core.terminate = [](const std::vector<Proc>&, double) { return Killer::Outcome{}; };
    s.core.alive = [](const Proc&) { return true; };
    s.core.now = [] { return std::chrono::system_clock::now(); };
    s.core.context = [](const Observation&) { return Disk::Context{}; };
    s.core.worktrees = [](const Disk::Context&) { return std::vector<DiskItem>{}; };
    s.core.caches = [] { return std::vector<DiskItem>{}; };
    s.core.scratch = [](const Disk::Context&) { return std::vector<DiskItem>{}; };
    s.core.measure = [](const std::vector<std::string>&) { return std::uint64_t{0}; };
    s.core.remove = [](const DiskItem&, const Disk::Context&) { return Disk::RemovalOutcome{}; };
    s.defaults = defaults.get();
    s.keepCommandGroups = [] {};
    s.setLoginItem = [](bool) { return std::optional<std::string>(); };
    s.sleepClock = [] { return std::chrono::nanoseconds(0); };
    s.home = "/home/me";
    s.executor = {[](Priority, std::function<void()> work) {
                    work();
                    return true;
                  },
                  [this](std::function<void()> work) { main.push_back(std::move(work)); }};
    s.scheduler = {[](std::chrono::seconds, std::function<void()>) -> TimerCancel { return [] {}; },
                   [](std::chrono::nanoseconds, std::function<void()>) {}};
    return s;
  }

  void runMain() {
    while (!main.empty()) {
      auto work = std::move(main.front());
      main.pop_front();
      work();
    }
  }

  std::string folder;
  std::unique_ptr<platform::Defaults> defaults;
  std::vector<Proc> procs;
  std::deque<std::function<void()>> main;
};

// Guarded, so a widget deleted and another made at its address count as one dropped, one made.
std::vector<QPointer<QWidget>> widgets(QWidget& page) {
  const QList<QWidget*> all = page.findChildren<QWidget*>();
  return {all.begin(), all.end()};
}

// One refresh: the scan runs (not timed), then the store publishes and the tab syncs and lays out.
template <class Change>
void refreshes(benchmark::State& state, Change change) {
  World world;
  Store store(world.services());
  world.runMain();
  Updater updater(nullptr, nullptr, [] {});
  StoreBridge bridge(store, updater);
  std::unique_ptr<QWidget> page(makeLeftoverTab(bridge, nullptr));
  page->setAttribute(Qt::WA_DontShowOnScreen);
  page->resize(480, 440);
  page->show();
  QCoreApplication::sendPostedEvents();

  double made = 0, dropped = 0;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    change(world, ++round);
    const std::vector<QPointer<QWidget>> before = widgets(*page);
    store.refresh();  // the scan runs here, at once
    state.ResumeTiming();
    world.runMain();                       // the store publishes
    QCoreApplication::sendPostedEvents();  // the tab syncs and lays itself out
    state.PauseTiming();
    const auto gone = std::count_if(before.begin(), before.end(), [](const QPointer<QWidget>& w) { return w.isNull(); });
    dropped += static_cast<double>(gone);
    made += static_cast<double>(page->findChildren<QWidget*>().size() - (before.size() - gone));
    state.ResumeTiming();
  }
  state.counters["widgets_made"] = benchmark::Counter(made, benchmark::Counter::kAvgIterations);
  state.counters["widgets_dropped"] = benchmark::Counter(dropped, benchmark::Counter::kAvgIterations);
  state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}

void AgesOnly(benchmark::State& state) {
  refreshes(state, [](World& world, int) {
    for (Proc& proc : world.procs) proc.age += 1;
  });
}
BENCHMARK(AgesOnly)->Unit(benchmark::kMillisecond);

void OneGroupSwapped(benchmark::State& state) {
  refreshes(state, [](World& world, int round) {
    world.procs.erase(world.procs.begin(), world.procs.begin() + kPerGroup);
    world.addGroup(kGroups + round);
  });
}
BENCHMARK(OneGroupSwapped)->Unit(benchmark::kMillisecond);

// Switching to the tab makes the page with every card and row (the list is not built lazily).
void MakeTab(benchmark::State& state) {
  World world;
  Store store(world.services());
  world.runMain();
  Updater updater(nullptr, nullptr, [] {});
  StoreBridge bridge(store, updater);
  for (auto _ : state) {
    std::unique_ptr<QWidget> page(makeLeftoverTab(bridge, nullptr));
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(480, 440);
    page->show();
    QCoreApplication::sendPostedEvents();
  }
  state.counters["cores"] = static_cast<double>(std::thread::hardware_concurrency());
}
BENCHMARK(MakeTab)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  animation::setEnabled(false);
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
