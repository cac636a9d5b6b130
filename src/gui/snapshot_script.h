#pragma once
// The snapshot mode's fixed script: look for the tray item and click it, then draw the panel on
// its tabs, with the update banner, the tour's pages and the Disk tab before and after a disk scan
// into PNG files, with three lines on standard output, and end the process. Its waits are timers
// on the sleep clock, so the event loop turns between the steps: the panel opens, the pictures
// lay out and animate, the store's scans report back.
#include <QPointer>
#include <QRectF>
#include <QSize>
#include <chrono>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "bridge/store_bridge.h"
#include "gui/qt_scheduler.h"
#include "panel/content_view.h"
#include "tour/tray_item.h"

class Store;
class Updater;

namespace Snapshot {

struct Timing {
  // The tray item and the first process scan get going.
  std::chrono::nanoseconds start = std::chrono::seconds(4);
  // The panel opens.
  std::chrono::nanoseconds click = std::chrono::seconds(1);
  // A picture lays out and finishes its animations (the tour's first picture has opened).
  std::chrono::nanoseconds settle = std::chrono::milliseconds(2500);
  // The disk wait: at most diskLooks looks, diskLook apart.
  std::chrono::nanoseconds diskLook = std::chrono::milliseconds(500);
  int diskLooks = 900;
};

// Where the script meets the rest of the process.
struct Outlet {
  std::function<void(const std::string& line)> print;  // one line on standard output, flushed
  std::function<void()> end;                            // ends the process
  // Told of each picture just before it is written, with the view as drawn.
  std::function<void(const std::string& file, QWidget& view)> drawn;
  // The tray item the script looks for and clicks.
  TrayItemFinder trayItem;
};

// The three lines. frame: the tray item's place on the screen, absent when there is none.
std::string itemLine(std::optional<QRectF> frame);
std::string clickLine(bool opened);
std::string diskLine(std::chrono::nanoseconds took);

// A shown window exactly as wide as the panel.
bool panelShows();

class Script {
 public:
  // The store and the updater outlive the script.
  Script(Store& store, Updater& updater, std::string folder, Outlet outlet, Timing timing = {});
  ~Script();
  Script(const Script&) = delete;
  Script& operator=(const Script&) = delete;

  void start();

  // Draws view off screen in the dark appearance at size, waits for it to settle and writes it as
  // a PNG file at target, at the pixel scale of the screen; then calls done. Failures leave the file
  // unwritten and are otherwise silent.
  void save(QWidget* view, QSize size, const std::string& target, std::function<void()> done);

 private:
  using Step = std::function<void(std::function<void()> next)>;

  void run(std::size_t step);
  void sleep(std::chrono::nanoseconds time, std::function<void()> then);
  std::chrono::nanoseconds now() const;
  std::string path(const std::string& file) const;
  std::optional<TrayItem> trayItem() const;
  void clickItem();
  void waitForDisk(int looksLeft, std::function<void()> next);

  std::vector<Step> clickTest();
  std::vector<Step> panelAndTour();
  std::vector<Step> disk();
  Step saving(std::string file, std::function<QWidget*()> make, QSize size);
  std::function<QWidget*()> panel(ContentView::Tab tab);

  Store& m_store;
  Updater& m_updater;
  StoreBridge m_bridge;
  std::string m_folder;
  Outlet m_outlet;
  Timing m_timing;
  QtScheduler m_scheduler;
  std::vector<Step> m_steps;
  bool m_found = false;  // the tray item, at the first look
  std::chrono::nanoseconds m_diskStart{0};
  QPointer<QWidget> m_picture;  // the off-screen window of the picture being drawn
};

}  // namespace Snapshot
