// The process scan on a machine with many processes, against the child programs it runs.
// Starts a fleet of `sleep` processes of its own (half marked as a session's leftovers, so the
// scan records, measures and lists ports for them) and kills them when done.
//   build/bench/scan_bench [--sleepers N] [benchmark options]
// "own_share" is the part of a scan's time spent outside the child programs (target: under 15 %).
#include "discovery/scanner.h"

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

// The sleepers this program started, killed when done. Each is started through a parent that
// exits at once, so that it is not our own child (the scan leaves out its own children).
class Fleet {
 public:
  explicit Fleet(int count) {
    std::string session = "CLAUDE_CODE_SESSION_ID=bench000-0000-4000-8000-000000000000";
    for (int i = 0; i < count; ++i) {
      std::vector<std::string> environment = {"PATH=/usr/bin:/bin", "TERM=dumb"};
      if (i % 2 == 0) environment.insert(environment.end(), {"CLAUDECODE=1", session});
      if (pid_t pid = startDetached(environment); pid > 0) m_pids.push_back(pid);
    }
  }
  ~Fleet() {
    for (pid_t pid : m_pids) kill(pid, SIGKILL);
  }
  std::size_t size() const { return m_pids.size(); }

 private:
  static pid_t startDetached(std::vector<std::string> environment) {
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    char program[] = "/bin/sleep";
    char seconds[] = "3600";
    char* argv[] = {program, seconds, nullptr};
    int report[2];
    if (pipe(report) != 0) return -1;
    pid_t middle = fork();
    if (middle == 0) {
      pid_t sleeper = 0;
      if (posix_spawn(&sleeper, program, nullptr, nullptr, argv, envp.data()) != 0) sleeper = -1;
      ssize_t written = write(report[1], &sleeper, sizeof sleeper);
      _exit(written == sizeof sleeper ? 0 : 1);
    }
    close(report[1]);
    pid_t sleeper = -1;
    if (middle < 0 || read(report[0], &sleeper, sizeof sleeper) != sizeof sleeper) sleeper = -1;
    close(report[0]);
    if (middle > 0) waitpid(middle, nullptr, 0);
    return sleeper;
  }
  std::vector<pid_t> m_pids;
};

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
