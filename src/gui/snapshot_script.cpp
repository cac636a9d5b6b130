#include "gui/snapshot_script.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>
#include <array>

#include "app/store.h"
#include "app/updater.h"
#include "common/text.h"
#include "controls/qt_text.h"
#include "controls/theme.h"
#include "controls/widget_picture.h"
#include "panel/tab_pages.h"
#include "platform/own_process.h"
#include "tour/welcome_texts.h"
#include "tour/welcome_view.h"

namespace Snapshot {

namespace {

const QSize kPanel(ContentView::kWidth, ContentView::kHeight);
const QSize kTour(WelcomeView::kWidth, WelcomeView::kHeight);
const char* const kPretendVersion = "9.9.9";

struct TabFile {
  const char* name;
  ContentView::Tab tab;
};
constexpr std::array<TabFile, 4> kTabs{{{"leftover", ContentView::Tab::orphans},
                                        {"sessions", ContentView::Tab::sessions},
                                        {"settings", ContentView::Tab::settings},
                                        {"about", ContentView::Tab::about}}};

// The fraction dropped, as the line has always been written.
std::string whole(double value) { return decimal(static_cast<long long>(value)); }

}  // namespace

std::string itemLine(std::optional<QRectF> frame) {
  if (!frame) return "menu bar item: NOT FOUND";
  const QPointF middle = frame->center();
  return "menu bar item: found at " + whole(middle.x()) + ", " + whole(middle.y());
}

std::string clickLine(bool opened) { return std::string("menu opens on a click: ") + (opened ? "yes" : "NO"); }

std::string diskLine(std::chrono::nanoseconds took) {
  return "disk measured in " + decimal(std::chrono::duration_cast<std::chrono::seconds>(took).count()) + " s";
}

// The width within the window's border: the panel's popup has none, and a border that a window
// manager draws is not the program's.
bool panelShows() {
  for (const QWindow* window : QGuiApplication::topLevelWindows())
    if (window->isVisible() && window->width() == ContentView::kWidth) return true;
  return false;
}

Script::Script(Store& store, Updater& updater, std::string folder, Outlet outlet, Timing timing)
    : m_store(store),
      m_updater(updater),
      m_bridge(store, updater),
      m_folder(std::move(folder)),
      m_outlet(std::move(outlet)),
      m_timing(timing) {
  for (std::vector<Step> part : {clickTest(), panelAndTour(), disk()})
    m_steps.insert(m_steps.end(), part.begin(), part.end());
}

Script::~Script() { delete m_picture; }

void Script::start() { run(0); }

void Script::run(std::size_t step) {
  if (step < m_steps.size()) m_steps[step]([this, step] { run(step + 1); });
}

// Every sleep ends: a deadline the boot clock cannot be asked for comes from the event loop's own.
void Script::sleep(std::chrono::nanoseconds time, std::function<void()> then) {
  m_scheduler.scheduler().at(now() + time, std::move(then));
}

std::chrono::nanoseconds Script::now() const { return platform::sinceBoot(); }

// The folder's text as given, so a trailing "/" makes a double one, which the file system takes.
std::string Script::path(const std::string& file) const { return m_folder + "/" + file; }

std::vector<Script::Step> Script::clickTest() {
  return {
      [this](auto next) { sleep(m_timing.start, std::move(next)); },
      [this](auto next) {
        const std::optional<TrayItem> button = trayItem();
        std::optional<QRectF> frame;
        if (button && button->geometry)
          if (const std::optional<QRect> item = button->geometry()) frame = QRectF(*item);
        m_outlet.print(itemLine(frame));
        m_found = button.has_value();
        if (m_found) clickItem();
        next();
      },
      [this](auto next) { sleep(m_timing.click, std::move(next)); },
      [this](auto next) {
        m_outlet.print(clickLine(panelShows()));
        if (m_found) clickItem();  // closes the panel again
        next();
      },
  };
}

std::optional<TrayItem> Script::trayItem() const {
  return m_outlet.trayItem ? m_outlet.trayItem() : std::nullopt;
}

void Script::clickItem() {
  if (const std::optional<TrayItem> button = trayItem(); button && button->click) button->click();
}

std::vector<Script::Step> Script::panelAndTour() {
  std::vector<Step> steps;
  for (const TabFile& each : kTabs)
    steps.push_back(saving(std::string(each.name) + ".png", panel(each.tab), kPanel));
  steps.push_back([this, save = saving("update.png", panel(ContentView::Tab::orphans), kPanel)](auto next) {
    // No notification for a version that is only pictured; the process ends soon after.
    m_updater.setAnnounces(false);
    m_updater.setAvailableVersion(kPretendVersion);
    save([this, next = std::move(next)] {
      m_updater.setAvailableVersion(std::nullopt);
      next();
    });
  });
  for (int page = 0; page < kTourPages; ++page)
    steps.push_back(saving("welcome-" + decimal(page + 1) + ".png",
                           [this, page] { return new WelcomeView(m_bridge, [](bool) {}, page); }, kTour));
  return steps;
}

std::function<QWidget*()> Script::panel(ContentView::Tab tab) {
  // A picture takes no clicks: its "Show the tour" has nothing to open.
  return [this, tab] { return new ContentView(m_bridge, panelPages([] {}), tab); };
}

std::vector<Script::Step> Script::disk() {
  return {
      [this, save = saving("disk-early.png", panel(ContentView::Tab::disk), kPanel)](auto next) {
        m_diskStart = now();
        m_store.refreshDisk();
        save(std::move(next));
      },
      [this](auto next) { waitForDisk(m_timing.diskLooks, std::move(next)); },
      [this](auto next) {
        m_outlet.print(diskLine(now() - m_diskStart));
        next();
      },
      saving("disk.png", panel(ContentView::Tab::disk), kPanel),
      [this](auto) { m_outlet.end(); },
  };
}

// The scan asked for above has ended once no scan runs: when one already ran at the request, the
// store starts the asked-for one in the same turn as it ends the other, so no look falls between
// them. An earlier scan's `diskRead` alone would end the wait with this one still running.
void Script::waitForDisk(int looksLeft, std::function<void()> next) {
  if (looksLeft <= 0 || (m_store.diskRead() && !m_store.diskScanning())) return next();
  sleep(m_timing.diskLook, [this, looksLeft, next = std::move(next)]() mutable {
    waitForDisk(looksLeft - 1, std::move(next));
  });
}

Script::Step Script::saving(std::string file, std::function<QWidget*()> make, QSize size) {
  return [this, file = std::move(file), make = std::move(make), size](std::function<void()> next) {
    save(make(), size, path(file), std::move(next));
  };
}

void Script::save(QWidget* view, QSize size, const std::string& target, std::function<void()> done) {
  // Drawn for a picture, never on a screen: "shown" so that it lays out and animates as in a
  // window, but never mapped, so no window manager moves it onto a screen or gives it the focus.
  auto* window = new QWidget(nullptr, Qt::FramelessWindowHint);
  window->setAttribute(Qt::WA_DontShowOnScreen);
  window->setAttribute(Qt::WA_ShowWithoutActivating);
  window->setPalette(paletteFor(Appearance::Dark));
  window->setAutoFillBackground(true);
  window->setFixedSize(size);
  auto* layout = new QGridLayout(window);
  layout->setContentsMargins(0, 0, 0, 0);
  view->setFixedSize(size);
  layout->addWidget(view, 0, 0, Qt::AlignCenter);
  window->show();
  m_picture = window;
  sleep(m_timing.settle, [this, window, view, target, done = std::move(done)] {
    if (m_outlet.drawn) m_outlet.drawn(target, *view);
    // The screen's own scale: a picture of the panel as it looks there.
    saveWidgetPng(*window, toQString(target), window->devicePixelRatioF());
    window->hide();
    window->deleteLater();
    done();
  });
}

}  // namespace Snapshot
