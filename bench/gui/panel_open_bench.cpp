// The panel on a busy machine: 133 closed sessions with 10 leftovers each (1,330 rows), 40 open
// sessions with 4 background processes each and 20 live groups of 5 on the Sessions tab. The
// thousands of other processes of such a machine never reach the main thread (the look sorts them
// out on a worker), so they are left out. Off screen, with animation off, the main thread only:
// - Open*: the panel made on the Leftover tab (as a click on the tray makes it), or a switch to
//   the Sessions tab, until the window's first frame is painted (goal: 100 ms);
// - Refresh*: with the panel open, one look's publication until the views are synced, laid out and
//   painted, when only ages changed and when one leftover group was swapped for a new one (goal:
//   16 ms). Counts the widgets each refresh made and dropped.
//   build/bench/panel_open_bench [benchmark options]
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPointer>
#include <QWidget>
#include <algorithm>
#include <memory>

#include "app/updater.h"
#include "bench_machine.h"
#include "bridge/store_bridge.h"
#include "panel/content_view.h"
#include "panel/tab_pages.h"

namespace {

constexpr MachineSize kBusy{133, 10, 40, 4, 20, 5};

// Notes the paint of the window's own frame.
class PaintWatch : public QObject {
 public:
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

// Runs the event loop until what is pending is laid out and painted: each nested layout asks its
// parent on a later turn, and the repaint comes after them.
void drawPending() {
  for (int turn = 0; turn < 8; ++turn) QCoreApplication::sendPostedEvents();
  QCoreApplication::processEvents();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
}

// Runs the event loop until `watch` sees a paint.
void drawFirstFrame(PaintWatch& watch) {
  watch.painted = false;
  while (!watch.painted) {
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);
  }
}

struct OpenPanel {
  explicit OpenPanel(BenchMachine& machine) : store(machine.services()) { machine.settle(); }

  std::unique_ptr<ContentView> open(ContentView::Tab tab) {
    auto view = std::make_unique<ContentView>(bridge, panelPages([] {}), tab);
    view->installEventFilter(&watch);
    view->show();
    drawFirstFrame(watch);
    return view;
  }

  Store store;
  Updater updater{nullptr, nullptr, [] {}};
  StoreBridge bridge{store, updater};
  PaintWatch watch;
};

void OpenLeftover(benchmark::State& state) {
  BenchMachine machine(kBusy);
  OpenPanel panel(machine);
  for (auto _ : state) {
    std::unique_ptr<ContentView> view = panel.open(ContentView::Tab::orphans);
    state.PauseTiming();
    view.reset();
    machine.settle();  // the look the opening asked for
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  countCores(state);
}
BENCHMARK(OpenLeftover)->Unit(benchmark::kMillisecond);

void OpenSessions(benchmark::State& state) {
  BenchMachine machine(kBusy);
  OpenPanel panel(machine);
  for (auto _ : state) {
    state.PauseTiming();
    std::unique_ptr<ContentView> view = panel.open(ContentView::Tab::orphans);
    machine.settle();
    drawPending();
    state.ResumeTiming();
    view->selectTab(ContentView::Tab::sessions);
    drawFirstFrame(panel.watch);
    state.PauseTiming();
    view.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    state.ResumeTiming();
  }
  countCores(state);
}
BENCHMARK(OpenSessions)->Unit(benchmark::kMillisecond);

// One refresh with the panel open on `tab`: the look runs (not timed), then the store publishes,
// the views sync, lay out and paint.
template <class Change>
void refreshes(benchmark::State& state, ContentView::Tab tab, Change change) {
  BenchMachine machine(kBusy);
  OpenPanel panel(machine);
  std::unique_ptr<ContentView> view = panel.open(tab);
  machine.settle();
  drawPending();
  WidgetTurnover turnover;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    change(machine, ++round);
    turnover.before(*view);
    panel.store.refresh();
    machine.runDetached();  // the look, on a worker
    state.ResumeTiming();
    machine.runMain();   // the store publishes
    drawPending();       // the views sync, lay out and paint
    state.PauseTiming();
    turnover.after(*view);
    state.ResumeTiming();
  }
  turnover.report(state);
  state.counters["widgets"] = static_cast<double>(view->findChildren<QWidget*>().size());
  countCores(state);
}

void agesOnly(BenchMachine& machine, int) {
  machine.age();
}

void oneGroupSwapped(BenchMachine& machine, int round) {
  machine.age();
  machine.dropFirstLeftoverGroup();
  machine.addLeftoverGroup(kBusy.leftoverGroups + round);
}

void RefreshLeftoverAges(benchmark::State& state) {
  refreshes(state, ContentView::Tab::orphans, agesOnly);
}
BENCHMARK(RefreshLeftoverAges)->Unit(benchmark::kMillisecond);

void RefreshLeftoverSwap(benchmark::State& state) {
  refreshes(state, ContentView::Tab::orphans, oneGroupSwapped);
}
BENCHMARK(RefreshLeftoverSwap)->Unit(benchmark::kMillisecond);

void RefreshSessionsAges(benchmark::State& state) {
  refreshes(state, ContentView::Tab::sessions, agesOnly);
}
BENCHMARK(RefreshSessionsAges)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return runPanelBenchmarks(argc, argv);
}
