// The real binary started where no display answers (over ssh, in a container, from cron): one
// line naming what works without a display and status 1, instead of the toolkit's abort.
#include <gtest/gtest.h>

#include <map>

#include "app/display_check.h"
#include "platform/display_probe.h"
#include "platform/spawn.h"
#include "support/temp_folder.h"

namespace {

// Run as root (as on CI), the application first says whose sessions it shows.
std::string afterRootNote(const std::string& errors) {
  if (!errors.starts_with("tavlin: running as root")) return errors;
  return errors.substr(errors.find('\n') + 1);
}

// A display number whose local X server does not answer.
std::string silentXDisplay() {
  int number = 741;
  while (platform::xServerAnswers({"", number})) ++number;
  return ":" + std::to_string(number);
}

TEST(NoDisplayE2E, AStartThatCannotOpenADisplaySaysSoInOneLineAndEnds) {
  TempFolder home;
  struct Row {
    std::vector<std::string> arguments;
    std::map<std::string, std::string> display;
  };
  const std::map<std::string, std::string> none{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}};
  const Row rows[] = {
      {{}, none},
      {{"--help"}, none},
      {{"--welcome"}, none},
      {{"--snapshot", home / "pictures"}, none},
      {{}, {{"DISPLAY", silentXDisplay()}, {"WAYLAND_DISPLAY", ""}}},
      {{}, {{"DISPLAY", "127.0.0.1" + silentXDisplay()}, {"WAYLAND_DISPLAY", ""}}},
      {{}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", home / "wayland-9"}}},
      {{"-platform", "xcb"}, {{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", "offscreen"}}},
  };
  for (const Row& row : rows) {
    std::map<std::string, std::string> environment{
        {"HOME", home.path()}, {"XDG_CONFIG_HOME", home / ".config"}, {"QT_QPA_PLATFORM", ""}};
    for (const auto& [key, value] : row.display) environment[key] = value;
    const platform::SpawnResult run =
        platform::spawn({TAVLIN_BINARY, row.arguments, environment, platform::PipedStream::error, std::chrono::seconds(30)});
    const std::string what = row.arguments.empty() ? "(none)" : row.arguments.front();
    EXPECT_FALSE(run.timedOut) << what;
    EXPECT_EQ(run.exitStatus, 1) << what;
    EXPECT_EQ(afterRootNote(run.output), noDisplayLine() + "\n") << what;
  }
}

}  // namespace
