#include "gui/tavlin_app.h"

#include <QApplication>
#include <QDBusConnection>
#include <QSocketNotifier>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "app/display_check.h"
#include "app/store.h"
#include "app/store_services.h"
#include "app/system_core.h"
#include "app/updater.h"
#include "bridge/store_bridge.h"
#include "controls/qt_text.h"
#include "gui/app_delegate.h"
#include "gui/dbus_notifications.h"
#include "gui/notification_icon.h"
#include "gui/scene.h"
#include "gui/tray.h"
#include "panel/content_view.h"
#include "panel/tab_pages.h"
#include "platform/bounded_probe.h"
#include "platform/defaults.h"
#include "platform/display_probe.h"
#include "platform/hang_up.h"
#include "platform/quit_request.h"
#include "tour/welcome.h"

namespace {

constexpr const char* kAppId = "tavlin";
// Quitting waits this long for a kill's grace or a scan's end; work that takes longer (a large
// measurement) is abandoned.
constexpr std::chrono::milliseconds kStopLimit{3000};

}  // namespace

TavlinApp::TavlinApp(const Launch& launch)
    // The application keeps the command groups it saw, so that a restart still knows them.
    : m_core(std::make_unique<SystemCore>(&platform::Defaults::standard(), SystemCore::Records::kept)),
      m_notifications(std::make_unique<DBusNotificationPort>(QDBusConnection::sessionBus(), toQString(kAppId),
                                                             notificationIcons(desktopIconPlaces()))) {
  m_store = std::make_unique<Store>(
      systemStoreServices(m_core->services(), m_executor.executor(), m_scheduler.scheduler()));
  // Updates on Linux come from the package manager, never from inside the program: no update
  // framework, so nothing offers a check. The banner and the notification still work when a
  // version is set by hand ("--pretend-update").
  m_updater = std::make_unique<Updater>(nullptr, m_notifications.get(), [this] { openPanelSoon(); });
  if (launch.pretendUpdate) m_updater->setAvailableVersion(*launch.pretendUpdate);
  m_bridge = std::make_unique<StoreBridge>(*m_store, *m_updater);
  const TrayItemFinder findItem = [this] { return trayItem(); };
  m_welcome = std::make_unique<Welcome>(*m_bridge, findItem);
  // An accessory: no taskbar entry while the tray holds the item, and no quitting when a window
  // (the tour, the popup) closes.
  QApplication::setQuitOnLastWindowClosed(false);
  const std::optional<std::string> snapshotFolder =
      launch.mode == Launch::Mode::snapshot ? std::optional(launch.path) : std::nullopt;
  // The snapshot mode ends by itself and draws its own pictures: a window in place of a missing
  // tray would only be taken for the panel that its click test looks for.
  const Scene::WithoutTray withoutTray = snapshotFolder ? Scene::WithoutTray::nothing : Scene::WithoutTray::window;
  // The window waits for the first-run tour to end, rather than opening on top of it.
  const auto tourOpen = [this] { return m_welcome->window() != nullptr; };
  m_scene = std::make_unique<Scene>(
      *m_bridge,
      [bridge = m_bridge.get(), pages = panelPages([this] { m_welcome->show(); })](QWidget* parent) {
        return new ContentView(*bridge, pages, ContentView::Tab::orphans, parent);
      },
      withoutTray, tourOpen, [this] { m_welcome->trayArrived(); });
  m_delegate = std::make_unique<AppDelegate>(*m_bridge, *m_welcome, snapshotFolder, findItem);
}

TavlinApp::~TavlinApp() = default;

void TavlinApp::launched(bool welcomeAsked) {
  m_delegate->applicationDidFinishLaunching(welcomeAsked);
}

void TavlinApp::answer(CopyRequest request) {
  // The tour also when it holds back the window that the panel would show in.
  if (request == CopyRequest::showTour || !m_scene->present()) m_welcome->show();
}

std::optional<TrayItem> TavlinApp::trayItem() const {
  if (Tray* tray = m_scene ? m_scene->tray() : nullptr) return tray->item();
  return std::nullopt;
}

void TavlinApp::openPanelSoon() {
  if (!m_scene) return;
  QTimer::singleShot(0, m_scene.get(), [this] {
    if (const std::optional<TrayItem> button = trayItem()) button->click();
  });
}

bool TavlinApp::stop(std::chrono::milliseconds limit) {
  m_delegate->stop();
  m_scene.reset();
  m_welcome.reset();
  m_bridge.reset();
  m_store.reset();
  return m_executor.waitForWorkers(limit);
}

namespace {

// Without a private folder whose path a local socket can take, the copies cannot meet.
const char* const kNoPlaceLine =
    "tavlin: found no private folder of this user's to keep one copy running in (set XDG_RUNTIME_DIR to a short "
    "one); a later start runs another copy beside this one\n";

// The status this start ends with when the running copy answers it (or never does); absent when
// this start runs.
std::optional<int> handOver(SingleCopy& copy, const std::optional<CopyRequest>& request) {
  if (!request) return std::nullopt;
  switch (copy.claim(*request)) {
    case SingleCopy::Outcome::handedOver: return 0;
    case SingleCopy::Outcome::unreachable:
      std::fputs("tavlin: another copy of tavlin runs but does not answer\n", stderr);
      return 1;
    case SingleCopy::Outcome::elsewhere:
      std::fprintf(stderr, "tavlin: tavlin already runs on another display (%s); quit it there to start it here\n",
                   copy.runningDisplay().c_str());
      return 1;
    case SingleCopy::Outcome::alone:
      // Each later start would run a copy of its own: never without a word.
      std::fputs(kNoPlaceLine, stderr);
      return std::nullopt;
    case SingleCopy::Outcome::first: return std::nullopt;
  }
  return std::nullopt;
}

// Where this start shows, as the copies compare it; from the arguments before Qt took its own.
std::string displayHere(const std::vector<std::string>& arguments) {
  const platform::DisplaySetting setting = platform::currentDisplaySetting();
  const std::string wayland = setting.waylandDisplay.empty() ? "wayland-0" : setting.waylandDisplay;
  return displayName(QGuiApplication::platformName().toStdString(),
                     toolkitOption(arguments, "display").value_or(setting.display),
                     platform::waylandSocket(wayland, setting.runtimeFolder));
}

int runUntilQuit(int argc, char** argv) {
  // Decided on a copy, before Qt takes its own options out of the arguments.
  const std::vector<std::string> arguments(argv, argv + argc);
  const Launch launch = decideLaunch(arguments);
  QApplication application(argc, argv);
  QApplication::setApplicationName(toQString(kAppId));
  QApplication::setApplicationVersion(QStringLiteral(TAVLIN_VERSION));
  QApplication::setDesktopFileName(toQString(kAppId));
  // Before anything scans or shows: a copy that already runs answers this start instead.
  const std::optional<CopyRequest> request = handOverRequest(launch);
  SingleCopy copy(request ? standardCopyPlace() : std::nullopt, displayHere(arguments));
  if (const std::optional<int> status = handOver(copy, request)) return *status;
  auto app = std::make_unique<TavlinApp>(launch);
  copy.onRequest([&app = *app](CopyRequest asked) { app.answer(asked); });
  QTimer::singleShot(0, &application, [&app = *app, welcome = launch.welcome] { app.launched(welcome); });
  // Asked to end (at logout, by a service manager), it quits as its Quit menu does.
  std::unique_ptr<QSocketNotifier> quitAsked;
  if (const int requests = platform::quitRequests(); requests >= 0) {
    quitAsked = std::make_unique<QSocketNotifier>(requests, QSocketNotifier::Read);
    QObject::connect(quitAsked.get(), &QSocketNotifier::activated, &application, [&quitAsked] {
      quitAsked->setEnabled(false);
      QCoreApplication::quit();
    });
  }
  const int status = application.exec();
  if (!app->stop(kStopLimit)) {
    // Work still runs on the pool and would outlive the objects it reports to: leave now. Every
    // setting is already written. The work may wait on a probe that never ends, which would keep
    // the process, its display and bus connections and its output open after the exit.
    platform::hangUp();
    std::quick_exit(status);
  }
  return status;
}

}  // namespace

int runApplication(int argc, char** argv) {
  const int status = runUntilQuit(argc, argv);
  // The display and the bus are closed by now; a probe stuck in the kernel would still keep the
  // process, and with it the output others read, from ending.
  if (platform::stuckProbes() > 0) platform::hangUp();
  return status;
}
