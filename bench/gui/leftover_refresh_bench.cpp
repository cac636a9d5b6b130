// The Leftover tab following the store: 200 leftovers in 40 groups, refreshed by scans in which
// only the ages changed (goal: laid out again within 16 ms) and by scans that swap one group for
// a new one, and made afresh as a tab switch makes it. Counts the widgets each refresh made and
// dropped (a refresh that keeps every identity should make and drop none). Runs off screen with
// animation off.
//   build/bench/leftover_refresh_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <memory>
#include <vector>

#include "app/updater.h"
#include "bench_machine.h"
#include "bridge/store_bridge.h"
#include "panel/tab_pages.h"

namespace {

constexpr MachineSize kSize{40, 5, 0, 0, 0, 0};

// One refresh: the scan runs (not timed), then the store publishes and the tab syncs and lays out.
template <class Change>
void refreshes(benchmark::State& state, Change change) {
  BenchMachine world(kSize);
  Store store(world.services());
  world.settle();
  Updater updater(nullptr, nullptr, [] {});
  StoreBridge bridge(store, updater);
  std::unique_ptr<QWidget> page(makeLeftoverTab(bridge, nullptr));
  page->setAttribute(Qt::WA_DontShowOnScreen);
  page->resize(480, 440);
  page->show();
  QCoreApplication::sendPostedEvents();

  WidgetTurnover turnover;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    change(world, ++round);
    turnover.before(*page);
    store.refresh();
    world.runDetached();  // the look, on a worker
    state.ResumeTiming();
    world.runMain();                       // the store publishes
    QCoreApplication::sendPostedEvents();  // the tab syncs and lays itself out
    state.PauseTiming();
    turnover.after(*page);
    state.ResumeTiming();
  }
  turnover.report(state);
  countCores(state);
}

void AgesOnly(benchmark::State& state) {
  refreshes(state, [](BenchMachine& world, int) { world.age(); });
}
BENCHMARK(AgesOnly)->Unit(benchmark::kMillisecond);

void OneGroupSwapped(benchmark::State& state) {
  refreshes(state, [](BenchMachine& world, int round) {
    world.dropFirstLeftoverGroup();
    world.addLeftoverGroup(kSize.leftoverGroups + round);
  });
}
BENCHMARK(OneGroupSwapped)->Unit(benchmark::kMillisecond);

// Switching to the tab makes the page with the cards in and near its view.
void MakeTab(benchmark::State& state) {
  BenchMachine world(kSize);
  Store store(world.services());
  world.settle();
  Updater updater(nullptr, nullptr, [] {});
  StoreBridge bridge(store, updater);
  for (auto _ : state) {
    std::unique_ptr<QWidget> page(makeLeftoverTab(bridge, nullptr));
    page->setAttribute(Qt::WA_DontShowOnScreen);
    page->resize(480, 440);
    page->show();
    QCoreApplication::sendPostedEvents();
  }
  countCores(state);
}
BENCHMARK(MakeTab)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runPanelBenchmarks(argc, argv);
}
