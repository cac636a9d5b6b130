// The tray application at rest and during refreshes, on a machine with at least 300 processes.
//   build/bench/tray_idle_bench [--seconds N] [--processes N]
// Idle: the real program (its tray on a virtual display when Xvfb and trayer are installed, else
// off screen), panel closed, measured after its first refresh and its first disk read: resident
// memory and processor time over N seconds (default 60) at the default interval of 30 s.
// Goals: at most 60 MB and 1 % of one core.
// Stall: in this process, the store on its real collaborators with the Qt adapters and the tray,
// first with the panel closed, then open; a 1 ms timer on the event loop finds the longest gap
// while ten refreshes run one after another, and how much of it the main thread was busy (the rest
// is waiting for a processor on a loaded machine). Goal: at most 16 ms (scans never run on the
// main thread). Opening the panel, which draws it for the first time, is measured apart.
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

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
#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "gui/panel_popup.h"
#include "gui/qt_executor.h"
#include "gui/qt_scheduler.h"
#include "gui/tray.h"
#include "panel/content_view.h"
#include "panel/tab_pages.h"
#include "platform/cores.h"
#include "sleeper_fleet.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A program this benchmark started, ended when the value goes.
class Child {
 public:
  Child(std::vector<std::string> arguments, std::vector<std::string> environment) {
    std::vector<char*> argv, envp;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);
    if (posix_spawn(&m_pid, argv[0], nullptr, nullptr, argv.data(), envp.data()) != 0) m_pid = -1;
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

int processCount() {
  int count = 0;
  for (const auto& entry : fs::directory_iterator("/proc")) {
    const std::string name = entry.path().filename();
    count += !name.empty() && name.find_first_not_of("0123456789") == std::string::npos;
  }
  return count;
}

// A field of /proc/PID/status in kB ("VmRSS", "VmHWM"); 0 when unreadable.
long statusKB(pid_t pid, const std::string& field) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);)
    if (line.rfind(field + ":", 0) == 0) return std::atol(line.c_str() + field.size() + 1);
  return 0;
}

struct CpuTicks {
  long own = 0;       // user and system time of the process
  long children = 0;  // of the child programs it ran and reaped (ps, lsof)
};

CpuTicks cpuTicks(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(text.substr(text.rfind(')') + 2));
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

void startDisplay(Display& display) {
  if (!fs::exists("/usr/bin/Xvfb") || !fs::exists("/usr/bin/trayer")) return;
  int number = 200 + getpid() % 300;
  while (fs::exists("/tmp/.X" + std::to_string(number) + "-lock")) ++number;
  display.name = ":" + std::to_string(number);
  display.server.emplace(std::vector<std::string>{"/usr/bin/Xvfb", display.name, "-screen", "0", "1280x800x24",
                                                  "-nolisten", "tcp"},
                         std::vector<std::string>{});
  for (int i = 0; i < 100 && !fs::exists("/tmp/.X11-unix/X" + std::to_string(number)); ++i)
    std::this_thread::sleep_for(100ms);
  display.tray.emplace(std::vector<std::string>{"/usr/bin/trayer", "--edge", "top", "--align", "right",
                                                "--widthtype", "request", "--height", "24"},
                       std::vector<std::string>{"DISPLAY=" + display.name});
  std::this_thread::sleep_for(2s);
}

void measureIdle(const fs::path& home, int seconds) {
  Display display;
  startDisplay(display);
  std::vector<std::string> environment{"HOME=" + home.string(), "PATH=/usr/bin:/bin",
                                       "DBUS_SESSION_BUS_ADDRESS=unix:path=" + (home / "no-bus").string()};
  environment.push_back(display.name.empty() ? "QT_QPA_PLATFORM=offscreen" : "DISPLAY=" + display.name);
  Child app({TAVLIN_BINARY}, environment);
  // The first refresh, and the first disk read 15 s after the start, are over by then.
  std::this_thread::sleep_for(25s);
  const CpuTicks before = cpuTicks(app.pid());
  const auto start = std::chrono::steady_clock::now();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const CpuTicks after = cpuTicks(app.pid());
  const auto share = [elapsed](long ticks) { return 100.0 * static_cast<double>(ticks) / sysconf(_SC_CLK_TCK) / elapsed; };
  std::printf("idle (%s, panel closed, %d s): resident %.1f MB (peak %.1f MB), processor %.2f %% of one core "
              "(%.2f %% with its child programs)\n",
              display.name.empty() ? "off screen, no tray" : "tray on a virtual display", seconds,
              statusKB(app.pid(), "VmRSS") / 1024.0, statusKB(app.pid(), "VmHWM") / 1024.0,
              share(after.own - before.own), share(after.own + after.children - before.own - before.children));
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

void measureStalls(const fs::path& home) {
  setenv("HOME", home.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + (home / "no-bus").string()).c_str(), 1);
  static int argc = 1;
  static char name[] = "tray_idle_bench";
  static char* argv[] = {name, nullptr};
  QApplication application(argc, argv);
  QtExecutor executor;
  QtScheduler scheduler;
  Store store(systemStoreServices(executor.executor(), scheduler.scheduler()));
  Updater updater(nullptr, nullptr, {});
  StoreBridge bridge(store, updater);
  PanelPopup popup(
      [&bridge](QWidget* parent) { return new ContentView(bridge, panelPages([] {}), PanelTab::orphans, parent); });
  Tray tray(bridge, popup);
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

int option(int argc, char** argv, const char* name, int fallback) {
  for (int i = 1; i + 1 < argc; ++i)
    if (std::strcmp(argv[i], name) == 0) return std::atoi(argv[i + 1]);
  return fallback;
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = option(argc, argv, "--seconds", 60);
  const int wanted = option(argc, argv, "--processes", 300);
  Fleet fleet(std::max(0, wanted - processCount()));
  double load[1] = {0};
  getloadavg(load, 1);
  std::printf("cores: %u, load average %.1f, processes on the machine: %d (%zu sleepers of ours)\n",
              platform::usableCores(), load[0], processCount(), fleet.size());
  const fs::path home = fs::temp_directory_path() / ("tavlin-bench-" + std::to_string(getpid()));
  fs::create_directories(home / ".config/tavlin");
  std::ofstream(home / ".config/tavlin/defaults.json") << R"({"tourSeen":1})";
  measureIdle(home, seconds);
  measureStalls(home);
  std::error_code ignored;
  fs::remove_all(home, ignored);
  return 0;
}
