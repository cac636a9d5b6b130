// The snapshot mode of the real binary, run as a throwaway user with one leftover: off screen,
// where no tray exists, and on a virtual display with a tray, where it finds its item and opens
// the panel with a click. Each run takes some forty seconds.
#ifdef TAVLIN_MODULE

#include <QImageReader>
#include <algorithm>
#include <filesystem>
#include <future>
#include <regex>

#include "tray_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Passed as the time limit of every snapshot run in this file.
constexpr auto kRunLimit = 240s;

// The pictures in the order the snapshot mode must write them. Both tests compare the folder
// against this list, and the "welcome-" prefix picks the expected size below, so a new or
// reordered picture means changing it here.
const std::vector<std::string> kFiles{"leftover.png",  "sessions.png",  "settings.png",  "about.png",
                                      "update.png",    "welcome-1.png", "welcome-2.png", "welcome-3.png",
                                      "welcome-4.png", "welcome-5.png", "disk-early.png", "disk.png"};

// The folder's files, oldest first.
std::vector<std::string> filesInWrittenOrder(const std::string& folder) {
  std::vector<fs::directory_entry> entries;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) entries.push_back(entry);
  // Orders by modification time alone, so two files stamped with the same time have no set order
  // between them.
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.last_write_time() < b.last_write_time(); });
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : entries) names.push_back(entry.path().filename().string());
  return names;
}

// The output must be exactly three lines, the third like "disk measured in 12 s". A failed ASSERT
// here returns only from this helper; the calling test goes on.
void expectTheDiskLine(const std::vector<std::string>& output) {
  ASSERT_EQ(output.size(), 3u);
  EXPECT_TRUE(std::regex_match(output[2], std::regex("disk measured in [0-9]+ s"))) << output[2];
}

class SnapshotE2E : public CliE2E {
 protected:
  // Installs the GUI module and leaves one leftover: the sleep outlives the claude that started
  // it.
  void SetUp() override {
    CliE2E::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    user->install(TAVLIN_MODULE, "libtavlin_gui.so");
    UserProcess& claude = startClaude();
    startChild(claude, {"/bin/sleep", "613"});
    claude.end();
  }
};

TEST_F(SnapshotE2E, OffScreenEveryPictureIsWrittenInOrderAtItsSizeAndTheRunEnds) {
  // A folder whose parents are missing too.
  const std::string folder = user->home() + "/pictures/snapshot";
  // The offscreen platform has no tray, so the first two output lines report the item as not found
  // and no click.
  const ThrowawayUser::Finished run = user->run({binary, "--snapshot", folder}, {"QT_QPA_PLATFORM=offscreen"}, kRunLimit);
  EXPECT_EQ(run.status, 0) << run.errors;
  const std::vector<std::string> output = lines(run.output);
  ASSERT_GE(output.size(), 2u) << run.output;
  EXPECT_EQ(output[0], "menu bar item: NOT FOUND");
  EXPECT_EQ(output[1], "menu opens on a click: NO");
  expectTheDiskLine(output);

  ASSERT_EQ(filesInWrittenOrder(folder), kFiles);
  for (const std::string& file : kFiles) {
    // Welcome pictures are 640 x 500, all others 480 x 600. An unreadable file gives an invalid
    // size and fails here.
    const QSize points = file.starts_with("welcome-") ? QSize(640, 500) : QSize(480, 600);
    EXPECT_EQ(QImageReader(QString::fromStdString(folder + "/" + file)).size(), points) << file;
  }
}

using SnapshotTrayE2E = TrayE2E;

TEST_F(SnapshotTrayE2E, TheTrayItemIsFoundAtItsPlaceAndItsClickOpensThePanel) {
  const std::string folder = user->home() + "/snapshot";
  const std::vector<std::string> environment = desktopEnvironment();
  // Runs the snapshot on another thread so this one can watch the display meanwhile; get() below
  // waits for the run to end.
  std::future<ThrowawayUser::Finished> done = std::async(std::launch::async, [&] {
    return user->run({binary, "--snapshot", folder}, environment, kRunLimit);
  });
  std::optional<QRect> icon;
  EXPECT_TRUE(waitFor([&] { return (icon = shownWindow(isIconSized)).has_value(); }, 30s)) << "no tray icon";
  // Open for about a second, from four seconds after the start.
  EXPECT_TRUE(waitFor([&] { return shownWindow(isPanelSized).has_value(); }, 30s)) << "the panel never opened";
  // The panel must close again by itself within ten seconds.
  EXPECT_TRUE(waitFor([&] { return !shownWindow(isPanelSized); }, 10s)) << "the panel stayed open";
  const ThrowawayUser::Finished run = done.get();
  EXPECT_EQ(run.status, 0) << run.errors;

  const std::vector<std::string> output = lines(run.output);
  ASSERT_GE(output.size(), 2u) << run.output;
  std::smatch found;
  // Captures the reported x and y of the item. When no icon was seen above, the position check is
  // skipped, but the other checks still run.
  ASSERT_TRUE(std::regex_match(output[0], found, std::regex("menu bar item: found at ([0-9]+), ([0-9]+)"))) << output[0];
  if (icon) {
    const QPoint middle(std::stoi(found[1]), std::stoi(found[2]));
    EXPECT_TRUE(icon->contains(middle)) << output[0] << " is not on the icon at " << icon->x() << ", " << icon->y();
  }
  EXPECT_EQ(output[1], "menu opens on a click: yes");
  expectTheDiskLine(output);
  // The tray run must write the same pictures in the same order.
  EXPECT_EQ(filesInWrittenOrder(folder), kFiles);
}

}  // namespace

#endif
