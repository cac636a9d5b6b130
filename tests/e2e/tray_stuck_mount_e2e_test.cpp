// The tray application beside leftovers whose working folders lie on file systems that hang for
// good. A probe of such a folder is stuck in the kernel, and the process that holds it cannot
// finish exiting; after Quit, it must still let go of all that others wait on: the tray icon, its
// connection to the display, and the output a terminal or a pipe reader waits on.
// Needs root, /dev/fuse, Xvfb, trayer and xdotool; skipped otherwise.
#ifdef TAVLIN_MODULE

#include <filesystem>
#include <thread>

#include "platform/proc_fs.h"
#include "support/file_checks.h"
#include "support/stuck_mount.h"
#include "tray_fixture.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What every thread of pid still holds open, as /proc names them.
std::vector<std::string> heldFiles(pid_t pid) {
  std::vector<std::string> held;
  std::error_code error;
  for (const auto& task : fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error))
    for (const auto& fd : fs::directory_iterator(task.path() / "fd", error))
      held.push_back(fs::read_symlink(fd.path(), error).string());
  return held;
}

class StuckTrayE2E : public TrayE2E {
 protected:
  // A leftover in each of `count` folders, each on a file system that stops answering.
  void leftoversOnHungMounts(int count) {
    UserProcess& claude = startClaude();
    for (int i = 0; i < count; ++i) {
      const std::string folder = user->home() + "/stuck" + std::to_string(i);
      fs::create_directory(folder);
      mounts.push_back(std::make_unique<StuckMount>(folder));
      if (!mounts.back()->failure().empty()) GTEST_SKIP() << mounts.back()->failure();
      startChild(claude, {"/bin/sleep", "613"}, false, folder);
    }
    // Long enough for any run here; should the program hang after all, the test fails, not hangs.
    for (auto& mount : mounts) mount->stopAnswering(90s);
    claude.end();
  }

  void quitFromTheMenu(QRect icon) {
    xdotool({"mousemove", std::to_string(icon.center().x()), std::to_string(icon.center().y()), "click", "3"});
    std::optional<QRect> menu;
    const auto menuSized = [](QSize size) { return size.height() > 30 && size.height() < 200; };
    ASSERT_TRUE(waitFor([&] { return (menu = shownWindow(menuSized)).has_value(); }, 10s)) << "no menu";
    click(QPoint(menu->center().x(), menu->bottom() - menu->height() / 4));  // Quit, below Open
  }

  // Ends the mounts, newest first (each returns to the mount namespace the one before it made):
  // what was stuck on them fails, and the processes can end.
  void endMounts() {
    while (!mounts.empty()) mounts.pop_back();
  }
  void TearDown() override {
    endMounts();
    TrayE2E::TearDown();
  }

  std::vector<std::unique_ptr<StuckMount>> mounts;
};

TEST_F(StuckTrayE2E, AfterQuitNothingWaitsOnTheProgram) {
  // One leftover: the first scan is in (the badge shows) and only its abandoned probe still hangs
  // when Quit comes. Three: the scan still waits on them at Quit, beyond what quitting waits for.
  tourSeen();
  UserProcess::Options options;
  options.environment = desktopEnvironment();
  options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");  // it would wait for what is stuck
  for (const int hung : {1, 3}) {
    SCOPED_TRACE(std::to_string(hung) + " hung mounts");
    leftoversOnHungMounts(hung);
    if (IsSkipped()) return;
    const std::string output = user->home() + "/output" + std::to_string(hung);
    UserProcess& app = start({"/bin/sh", "-c", "exec \"$0\" > \"$1\" 2>&1", binary, output}, options);

    std::optional<QRect> icon;
    ASSERT_TRUE(waitFor([&] { return (icon = shownWindow(isIconSized)).has_value() || !app.running(); }, 30s));
    ASSERT_TRUE(icon) << "no tray icon of tavlin";
    if (hung == 1) {
      const QColor badge(255, 59, 48);
      ASSERT_TRUE(waitFor([&] { return pixelsLike(grab(*icon), badge) > 4; }, 30s)) << "the icon shows no count";
    }
    quitFromTheMenu(*icon);
    if (HasFatalFailure()) return;

    // Ended as far as the kernel lets it: only threads stuck on the mounts are left.
    EXPECT_TRUE(waitFor([&] { const auto state = platform::processState(app.pid());
      return !app.running() || !state || state->zombie(); }, 20s));
    EXPECT_TRUE(windows("tavlin", true).empty()) << "the icon is still up";
    // The display server has let go of the program: none of its windows, even hidden ones, is left.
    EXPECT_TRUE(waitFor([&] { return lines(xdotool({"search", "--name", "tavlin"})).empty(); }, 10s))
        << "the program is still connected to the display";
    for (const std::string& file : heldFiles(app.pid())) EXPECT_NE(file, output) << "its output is held open";
    endMounts();
    EXPECT_TRUE(app.waitForEnd(20s));
    EXPECT_EQ(sanitizerReport(readText(output)), "") << readText(output);
  }
}

}  // namespace

#endif
