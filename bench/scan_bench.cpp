// The process scan on a machine with many processes, against the child programs it runs.
// Starts a fleet of `sleep` processes of its own (see sleeper_fleet.h) and kills them when done.
//   build/bench/scan_bench [--sleepers N] [benchmark options]
// "own_share" is the part of a scan's time spent outside the child programs (target: under 15 %).
#include "discovery/scanner.h"
#include "sleeper_fleet.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// The real services with the child programs timed, and the runs remembered.
struct TimedServices {
  Scanner::Services services = Scanner::realServices();
  Clock::duration inChildren{};
  std::vector<std::pair<std::string, std::vector<std::string>>> runs;

  TimedServices() {
    services.run = [this](const std::string& program, const std::vector<std::string>& arguments,
                          const Shell::Environment& environment) {
      runs.emplace_back(program, arguments);
      Clock::time_point start = Clock::now();
      std::string output = Shell::run(program, arguments, environment);
      inChildren += Clock::now() - start;
      return output;
    };
  }
};

void scan(benchmark::State& state) {
  TimedServices timed;
  Clock::duration total{};
  std::size_t found = 0;
  for (auto _ : state) {
    Clock::time_point start = Clock::now();
    auto procs = Scanner::scan(timed.services);
    total += Clock::now() - start;
    found = procs.size();
    benchmark::DoNotOptimize(procs);
  }
  double own = std::chrono::duration<double>(total - timed.inChildren).count();
  state.counters["own_share_%"] = 100.0 * own / std::chrono::duration<double>(total).count();
  state.counters["own_ms"] = 1000.0 * own / static_cast<double>(state.iterations());
  state.counters["procs"] = static_cast<double>(found);
}

// Exactly the child programs of one scan, run one after another with nothing else.
void childProgramsAlone(benchmark::State& state) {
  TimedServices timed;
  Scanner::scan(timed.services);
  for (auto _ : state)
    for (const auto& [program, arguments] : timed.runs) benchmark::DoNotOptimize(Shell::run(program, arguments));
  state.counters["runs"] = static_cast<double>(timed.runs.size());
}

int sleepersFrom(int& argc, char** argv) {
  int sleepers = 400;
  for (int i = 1; i + 1 < argc; ++i) {
    if (std::strcmp(argv[i], "--sleepers") != 0) continue;
    sleepers = std::atoi(argv[i + 1]);
    for (int j = i; j + 2 <= argc; ++j) argv[j] = argv[j + 2];
    argc -= 2;
    break;
  }
  return sleepers;
}

}  // namespace

BENCHMARK(scan)->Unit(benchmark::kMillisecond);
BENCHMARK(childProgramsAlone)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  int sleepers = sleepersFrom(argc, argv);
  benchmark::Initialize(&argc, argv);
  Fleet fleet(sleepers);
  std::printf("sleepers started: %zu\n", fleet.size());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
