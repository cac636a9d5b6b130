// `tavlin --list` against the floor under it, on a fleet of one user's processes.
//   sudo build/bench/scan_bench [--processes 300,3000,8000] [--runs 10] [--tavlin PATH]
// As root it makes a throwaway user with its own home, grows a fleet of that user's processes to
// each size in turn (sleeper_fleet.h: one in six a leftover, ten to a session, five listening) and
// runs as that user `tavlin --list` and scan_floor (one plain pass over /proc that reads what the
// scan reads), one warm-up and then `runs` times each. Prints the median wall time and processor
// time (user and system, from the child's own accounting) of each, per process, and their ratio.
// Goal: tavlin within 2x of the floor at every size. --tavlin times another build instead.
#include "platform/cores.h"
#include "bench_run.h"
#include "sleeper_fleet.h"
#include "support/throwaway_user.h"

#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Timing {
  double wallMs = 0;
  double processorMs = 0;
  std::string output;  // of the last run
};

double childProcessorMs() {
  rusage usage{};
  ::getrusage(RUSAGE_CHILDREN, &usage);
  const auto ms = [](const timeval& time) {
    return static_cast<double>(time.tv_sec) * 1e3 + static_cast<double>(time.tv_usec) / 1e3;
  };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// One warm-up run, then the median of runs.
Timing measure(const ThrowawayUser& user, const std::vector<std::string>& command, int runs) {
  std::vector<double> wall, processor;
  Timing timing;
  for (int run = -1; run < runs; ++run) {
    const double before = childProcessorMs();
    const auto start = std::chrono::steady_clock::now();
    ThrowawayUser::Finished done = user.run(command, {}, std::chrono::minutes(5));
    const double elapsed = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (done.status != 0) std::fprintf(stderr, "%s failed: %s\n", command[0].c_str(), done.errors.c_str());
    if (run < 0) continue;
    wall.push_back(elapsed);
    processor.push_back(childProcessorMs() - before);
    timing.output = std::move(done.output);
  }
  timing.wallMs = median(wall);
  timing.processorMs = median(processor);
  return timing;
}

// The number after "orphans: " in tavlin's listing; -1 when there is none.
long orphansListed(const std::string& listing) {
  const std::size_t at = listing.find("orphans: ");
  return at == std::string::npos ? -1 : std::atol(listing.c_str() + at + 9);
}

int run(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--listen") == 0) listenForever();
  if (::geteuid() != 0) {
    std::fprintf(stderr, "scan_bench needs root: it runs the fleet and the programs as a throwaway user\n");
    return 2;
  }
  const std::vector<int> sizes = numbers(option(argc, argv, "--processes", "300,3000,8000"));
  const int runs = std::stoi(option(argc, argv, "--runs", "10"));
  const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();

  ThrowawayUser user;
  if (!user.failure().empty()) {
    std::fprintf(stderr, "no throwaway user: %s\n", user.failure().c_str());
    return 1;
  }
  const std::string tavlin = user.install(option(argc, argv, "--tavlin", TAVLIN_BINARY), "tavlin");
  const std::string floor = user.install(here / "scan_floor", "scan_floor");
  Fleet fleet({user.uid(), user.gid(), user.home()}, user.install("/proc/self/exe", "scan_bench"));

  double load[1] = {0};
  ::getloadavg(load, 1);
  std::printf("cores: %u, load average %.1f; median of %d runs each, as a user whose processes are the fleet\n",
              platform::usableCores(), load[0], runs);
  std::printf("%8s %9s | %12s %12s | %12s %12s | %14s %14s\n", "user's", "leftovers", "floor ms", "cpu ms",
              "tavlin ms", "cpu ms", "tavlin/floor", "us/process");
  for (int size : sizes) {
    if (!fleet.grow(size)) std::printf("the fleet stopped at %d processes: no more would start\n", fleet.size());
    std::this_thread::sleep_for(std::chrono::seconds(1));  // the listeners are listening by then
    const Timing base = measure(user, {floor}, runs);
    const Timing listing = measure(user, {tavlin, "--list"}, runs);
    const long orphans = orphansListed(listing.output);
    std::printf("%8d %9d | %12.1f %12.1f | %12.1f %12.1f | %6.2f (%5.2f) %7.1f (%5.1f)%s\n", fleet.size(),
                fleet.leftovers(), base.wallMs, base.processorMs, listing.wallMs, listing.processorMs,
                listing.wallMs / base.wallMs, listing.processorMs / base.processorMs,
                1e3 * listing.wallMs / fleet.size(), 1e3 * base.wallMs / fleet.size(),
                orphans == fleet.leftovers() ? "" : "  (leftovers listed differ!)");
    std::fflush(stdout);
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return runReportingErrors(run, argc, argv); }
