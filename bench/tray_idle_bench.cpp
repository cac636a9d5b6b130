// The tray application at rest and during refreshes, as a user who runs a fleet of processes.
//   sudo build/bench/tray_idle_bench [--seconds N] [--processes N,N...] [--tavlin PATH]
// As root it makes a throwaway user with its own home and grows that user's own processes to each
// N in turn (default 3,000 and 8,000) with a fleet (sleeper_fleet.h: one in six a leftover, ten to
// a session, so 500 leftovers in 50 sessions at 3,000, 1,334 in 134 at 8,000). Idle, at each size:
// the real program as that user (its tray on a virtual display when Xvfb and trayer are
// installed, else off screen), panel closed, measured after its first refresh and its first disk
// read: resident memory and processor time over N seconds (default 60) at the default interval of
// 30 s, its own and its child programs'. Goals: at most 60 MB, 1 % of one core at 3,000 and 0.5 %
// at 8,000. Per look: that processor time divided by the looks the window held (the window is a whole
// number of intervals, so each look counts once whatever its phase), against the median processor
// time of one plain pass over /proc (scan_floor --plain: every process's stat and the user's
// processes' environments) made as the user right after. Goal: at most 0.8 of the plain pass.
// Stall, at the last size: this program again as the user, the store on its real
// collaborators with the Qt adapters and the tray, first with the panel closed, then open; a 1 ms
// timer on the event loop finds the longest gap while ten refreshes run one after another, and
// how much of it the main thread was busy (the rest is waiting for a processor on a loaded
// machine). Goal: at most 16 ms (scans never run on the main thread). Opening the panel, which
// draws it for the first time, is measured apart. --tavlin measures another build at rest.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/store.h"
#include "app/store_services.h"
#include "app/system_core.h"
#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "gui/panel_popup.h"
#include "gui/qt_executor.h"
#include "gui/qt_scheduler.h"
#include "gui/tray.h"
#include "panel/content_view.h"
#include "panel/tab_pages.h"
#include "platform/cores.h"
#include "platform/defaults.h"
#include "bench_run.h"
#include "sleeper_fleet.h"
#include "support/throwaway_user.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program this benchmark started, its chatter discarded, ended when the value goes.
class Child {
 public:
  Child(std::vector<std::string> arguments, std::vector<std::string> environment) {
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    if (posix_spawn(&m_pid, argv[0], &quiet, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
    posix_spawn_file_actions_destroy(&quiet);
  }
  ~Child() {
    if (m_pid <= 0) return;
    kill(m_pid, SIGTERM);
    waitpid(m_pid, nullptr, 0);
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  pid_t pid() const { return m_pid; }

 private:
  pid_t m_pid = -1;
};

// The running processes of the machine, or those whose real user is uid. The ended ones that no
// parent has reaped yet do not count: a user made just after another one may get its uid while
// the other's processes are still being reaped.
int processesOf(std::optional<uid_t> uid = std::nullopt) {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::ifstream status(entry.path() / "status");
    bool running = true, owned = !uid;
    for (std::string line; std::getline(status, line);) {
      if (line.rfind("State:", 0) == 0) running = line.find('Z') == std::string::npos;
      if (line.rfind("Uid:", 0) == 0 && uid) owned = std::strtoul(line.c_str() + 4, nullptr, 10) == *uid;
    }
    count += running && owned;
  }
  return count;
}

// A field of /proc/PID/status ("VmRSS", "VmHWM", given there in kB) in MB; 0 when unreadable.
double statusMB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind(field + ":", 0) != 0) continue;
    return static_cast<double>(std::atol(line.c_str() + field.size() + 1)) / 1024.0;
  }
  return 0;
}

struct CpuTicks {
  long own = 0;       // user and system time of the process
  long children = 0;  // of the child programs it ran and reaped
};

CpuTicks cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t name = text.rfind(')');
  if (name == std::string::npos) return {};
  std::istringstream fields(text.substr(name + 1));
  std::string field;
  CpuTicks ticks;
  for (int i = 3; i <= 17 && fields >> field; ++i) {
    if (i == 14 || i == 15) ticks.own += std::atol(field.c_str());
    if (i == 16 || i == 17) ticks.children += std::atol(field.c_str());
  }
  return ticks;
}

struct Display {
  std::optional<Child> server, tray;
  std::string name;  // empty: off screen
};

// The X server picks a free display itself and names it on a pipe (-displayfd), so that two
// benchmarks or tests running at once never share one.
void startDisplay(Display& display) {
  if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/trayer")) return;
  int named[2];
  if (::pipe2(named, O_CLOEXEC) != 0) return;
  ::fcntl(named[1], F_SETFD, 0);  // the server's end
  display.server.emplace(std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", std::to_string(named[1]), "-screen",
                                                  "0", "1280x800x24", "-nolisten", "tcp", "-ac"},
                         std::vector<std::string>{});
  ::close(named[1]);
  std::string number;
  char digit = 0;
  while (::read(named[0], &digit, 1) == 1 && digit != '\n') number += digit;
  ::close(named[0]);
  if (number.empty()) {
    display.server.reset();
    return;
  }
  display.name = ":" + number;
  display.tray.emplace(std::vector<std::string>{"/usr/bin/trayer", "--edge", "top", "--align", "right",
                                                "--widthtype", "request", "--height", "24"},
                       std::vector<std::string>{"DISPLAY=" + display.name});
  std::this_thread::sleep_for(2s);
}

constexpr int kInterval = 30;  // seconds between looks, the default

// The real program as the user, panel closed: its processor time per look in ms, its child programs
// included; absent when it did not run.
std::optional<double> measureIdle(const ThrowawayUser& user, const std::string& tavlin, int seconds) {
  Display display;
  startDisplay(display);
  UserProcess::Options options;
  options.environment = {"DBUS_SESSION_BUS_ADDRESS=unix:path=" + user.home() + "/no-bus",
                         display.name.empty() ? "QT_QPA_PLATFORM=offscreen" : "DISPLAY=" + display.name};
  UserProcess app(user, {tavlin}, options);
  // The first refresh, and the first disk read 15 s after the start, are over by then.
  std::this_thread::sleep_for(25s);
  if (!app.running()) {
    std::printf("idle: the program ended at its start\n");
    return std::nullopt;
  }
  const CpuTicks before = cpuTicks(app.pid());
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const CpuTicks after = cpuTicks(app.pid());
  const auto share = [elapsed](long ticks) { return 100.0 * static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK)) / elapsed; };
  std::printf("idle (%s, panel closed, %d s): resident %.1f MB (peak %.1f MB), processor %.2f %% of one core "
              "(%.2f %% with its child programs)\n",
              display.name.empty() ? "off screen, no tray" : "tray on a virtual display", seconds,
              statusMB(app.pid(), "VmRSS"), statusMB(app.pid(), "VmHWM"),
              share(after.own - before.own), share(after.own + after.children - before.own - before.children));
  std::fflush(stdout);
  const double looks = static_cast<double>(seconds) / kInterval;
  return 1e3 * static_cast<double>(after.own + after.children - before.own - before.children) /
         static_cast<double>(sysconf(_SC_CLK_TCK)) / looks;
}

// The median processor time of one plain pass over /proc as the user, in ms; absent when it failed.
std::optional<double> plainPass(const ThrowawayUser& user, const std::string& floor) {
  const ThrowawayUser::Finished done = user.run({floor, "--plain", "7"}, {}, std::chrono::minutes(5));
  const std::size_t at = done.output.find("processor ");
  if (done.status != 0 || at == std::string::npos) {
    std::printf("the plain pass failed: %s\n", done.errors.c_str());
    return std::nullopt;
  }
  std::printf("%s", done.output.c_str());
  return std::atof(done.output.c_str() + at + 10);
}

void compare(std::optional<double> look, std::optional<double> plain) {
  if (!look || !plain || *plain <= 0) return;
  std::printf("per look %.0f ms, plain pass %.0f ms: the look / the plain pass %.2f (goal at most 0.80)\n", *look,
              *plain, *look / *plain);
  std::fflush(stdout);
}

struct Stall {
  double wallMs = 0;  // the longest gap between ticks, less the timer's own millisecond
  double busyMs = 0;  // the most processor time the main thread used between two ticks
};

double threadCpuNs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e9 + static_cast<double>(now.tv_nsec);
}

// The gaps between ticks of a 1 ms timer while `refreshes` scans run one after another. On a busy
// machine a gap also holds the time the main thread waited for a processor; its busy time does not.
Stall longestStall(Store& store, StoreBridge& bridge, int refreshes) {
  QEventLoop loop;
  QElapsedTimer clock;
  qint64 last = 0, longest = 0;
  double lastCpu = threadCpuNs(), busiest = 0;
  QTimer probe;
  probe.setTimerType(Qt::PreciseTimer);
  probe.setInterval(1);
  QObject::connect(&probe, &QTimer::timeout, &loop, [&] {
    const qint64 now = clock.nsecsElapsed();
    const double cpu = threadCpuNs();
    longest = std::max(longest, now - last);
    busiest = std::max(busiest, cpu - lastCpu);
    last = now;
    lastCpu = cpu;
  });
  int done = 0;
  QObject::connect(&bridge, &StoreBridge::changed, &loop, [&] {
    if (store.scanning()) return;
    if (++done >= refreshes) return loop.quit();
    store.refresh();
  });
  clock.start();
  probe.start();
  store.refresh();
  loop.exec();
  return {static_cast<double>(longest) / 1e6 - 1.0, busiest / 1e6};
}

// Opening makes the panel and draws it for the first time: that is the opening's cost, measured on
// its own, so that the stalls below are the refreshes' alone.
double openPanel(PanelPopup& popup) {
  const double before = threadCpuNs();
  popup.open(std::nullopt);
  QEventLoop drawn;
  QTimer::singleShot(300ms, &drawn, &QEventLoop::quit);
  drawn.exec();
  return (threadCpuNs() - before) / 1e6;
}

// In this program run as the user, whose home and settings the environment names.
void measureStalls() {
  static int argc = 1;
  static char name[] = "tray_idle_bench";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  SystemCore core(&platform::Defaults::standard(), SystemCore::Records::kept);
  QtExecutor executor;
  QtScheduler scheduler;
  Store store(systemStoreServices(core.services(), executor.executor(), scheduler.scheduler()));
  Updater updater(nullptr, nullptr, {});
  StoreBridge bridge(store, updater);
  PanelPopup popup(
      [&bridge](QWidget* parent) { return new ContentView(bridge, panelPages([] {}), PanelTab::orphans, parent); });
  Tray tray(bridge, popup, TrayKind::xembed);
  for (const char* panel : {"closed", "open"}) {
    if (std::strcmp(panel, "open") == 0)
      std::printf("opening the panel: main thread busy for %.1f ms, its first drawing included\n", openPanel(popup));
    const Stall stall = longestStall(store, bridge, 10);
    std::printf("longest stall during 10 refreshes, panel %s: %.1f ms (main thread busy for at most %.1f ms)\n",
                panel, stall.wallMs, stall.busyMs);
  }
  popup.hide();
  executor.waitForWorkers(60s);
}

int run(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--listen") == 0) listenForever();
  if (argc > 1 && std::strcmp(argv[1], "--stall") == 0) {
    measureStalls();
    return 0;
  }
  if (::geteuid() != 0) {
    std::fprintf(stderr, "tray_idle_bench needs root: it runs the fleet and the program as a throwaway user\n");
    return 2;
  }
  const int seconds = std::stoi(option(argc, argv, "--seconds", "60"));
  if (seconds <= 0 || seconds % kInterval != 0) {
    std::fprintf(stderr, "--seconds must be a whole number of looks: a multiple of %d\n", kInterval);
    return 2;
  }
  const std::vector<int> sizes = numbers(option(argc, argv, "--processes", "3000,8000"));
  // Another build: its module lies beside it.
  const fs::path tavlin = option(argc, argv, "--tavlin", TAVLIN_BINARY);
  const fs::path module = tavlin.parent_path() / "libtavlin_gui.so";
  ThrowawayUser user;
  if (!user.failure().empty()) {
    std::fprintf(stderr, "no throwaway user: %s\n", user.failure().c_str());
    return 1;
  }
  fs::create_directories(user.home() + "/.config/tavlin");
  std::ofstream(user.home() + "/.config/tavlin/defaults.json") << R"({"tourSeen":1})";
  user.own(user.home());
  const std::string self = user.install("/proc/self/exe", "tray_idle_bench");
  user.install(fs::exists(module) ? module.string() : TAVLIN_MODULE, "libtavlin_gui.so");  // found beside the program
  Fleet fleet({user.uid(), user.gid(), user.home()}, self);
  const std::string installed = user.install(tavlin, "tavlin");
  const std::string floor = user.install(fs::read_symlink("/proc/self/exe").parent_path() / "scan_floor", "scan_floor");
  for (const int wanted : sizes) {
    // The user's other processes (none but the fleet, unless the system gave it some) count too.
    const int others = processesOf(user.uid()) - fleet.size();
    if (!fleet.grow(std::max(fleet.size(), wanted - others)))
      std::printf("the fleet stopped at %d processes: no more would start\n", fleet.size());
    double load[1] = {0};
    getloadavg(load, 1);
    std::printf("cores: %u, load average %.1f; processes on the machine: %d, the user's %d, of them %d leftovers "
                "in %d sessions\n",
                platform::usableCores(), load[0], processesOf(), processesOf(user.uid()), fleet.leftovers(),
                (fleet.leftovers() + Fleet::kPerSession - 1) / Fleet::kPerSession);
    std::fflush(stdout);
    const std::optional<double> look = measureIdle(user, installed, seconds);
    compare(look, plainPass(user, floor));
  }
  const ThrowawayUser::Finished stalls =
      user.run({self, "--stall"},
               {"QT_QPA_PLATFORM=offscreen", "DBUS_SESSION_BUS_ADDRESS=unix:path=" + user.home() + "/no-bus"},
               std::chrono::minutes(10));
  std::printf("%s", stalls.output.c_str());
  if (stalls.status != 0) std::printf("the stall measurement failed: %s\n", stalls.errors.c_str());
  return 0;
}

}  // namespace

int main(int argc, char** argv) { return runReportingErrors(run, argc, argv); }
