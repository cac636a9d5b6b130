// Whether a start that draws has a display to draw on: which platforms the toolkit will try, and
// which server each needs to answer.
#include "app/display_check.h"

#include <gtest/gtest.h>

namespace {

// needsDisplay holds for the application and snapshot modes only; renderLogo and commandLine are
// expected to run without a display.
TEST(DisplayCheck, OnlyTheTrayApplicationAndTheSnapshotsNeedADisplay) {
  EXPECT_TRUE(needsDisplay(Launch::Mode::application));
  EXPECT_TRUE(needsDisplay(Launch::Mode::snapshot));
  EXPECT_FALSE(needsDisplay(Launch::Mode::renderLogo));
  EXPECT_FALSE(needsDisplay(Launch::Mode::commandLine));
}

// toolkitOption looks past the executable's path for -name or --name and returns the word after
// it; a bare name, a name with no word after it, or a name only at index 0 gives nothing, and when
// the option repeats, the last value wins.
TEST(DisplayCheck, TheToolkitsOwnOptionsAreReadWithOneDashOrTwo) {
  using Args = std::vector<std::string>;
  EXPECT_EQ(toolkitOption(Args{"tavlin", "-platform", "offscreen"}, "platform"), "offscreen");
  EXPECT_EQ(toolkitOption(Args{"tavlin", "--welcome", "--display", ":3"}, "display"), ":3");
  EXPECT_EQ(toolkitOption(Args{"tavlin", "-display"}, "display"), std::nullopt);
  EXPECT_EQ(toolkitOption(Args{"-display", ":3"}, "display"), std::nullopt);  // the executable's path
  EXPECT_EQ(toolkitOption(Args{"tavlin", "display", ":3"}, "display"), std::nullopt);
  EXPECT_EQ(toolkitOption(Args{"tavlin", "-platform", "xcb", "-platform", "wayland"}, "platform"), "wayland");
}

TEST(DisplayCheck, AStartGoesOnWhereOneOfThePlatformsItWillTryCanStart) {
  const std::string answeringWayland = "/run/user/1/wayland-1";
  // The X probe answers only for host "" and display 5, so ":5" and ":5.0" reach it and ":4" does
  // not; the Wayland probe answers only for the socket "/run/user/1/wayland-1", which is the
  // folder joined with the name "wayland-1".
  const DisplayProbes probes{
      [&](const platform::XDisplay& display) { return display == platform::XDisplay{"", 5}; },
      [&](const std::string& socket) { return socket == answeringWayland; }};
  struct Row {
    std::vector<std::string> arguments;
    // Printed on failure as platform, display and Wayland name; the fourth value is the folder the
    // Wayland name is looked for in.
    platform::DisplaySetting setting;
    bool reachable;
  };
  const std::vector<std::string> plain{"tavlin"};
  // A platform list is tried in order, so "xcb;wayland" reaches through its second entry; a
  // -platform or -display argument overrides the setting's value, and --help with nothing set
  // names nothing to reach.
  const Row rows[] = {
      {plain, {"", "", "", "/run/user/1"}, false},                             // nothing named
      {plain, {"", ":5", "", "/run/user/1"}, true},
      {plain, {"", ":5.0", "", ""}, true},
      {plain, {"", ":4", "", "/run/user/1"}, false},                           // a server that does not answer
      {plain, {"", "nonsense", "", "/run/user/1"}, false},
      {plain, {"", "", "wayland-1", "/run/user/1"}, true},
      {plain, {"", "", "wayland-0", "/run/user/1"}, false},
      {plain, {"", "", "wayland-1", ""}, false},                               // no folder to find it in
      {plain, {"offscreen", "", "", ""}, true},                                // needs no server
      {plain, {"minimal:enable_fonts", "", "", ""}, true},
      {plain, {"xcb", "", "wayland-1", "/run/user/1"}, false},                 // X asked for, not there
      {plain, {"xcb;wayland", "", "wayland-1", "/run/user/1"}, true},          // the second one starts
      {plain, {"wayland", ":5", "", "/run/user/1"}, false},
      {plain, {"wayland-egl", "", "", "/run/user/1"}, false},                  // wayland-0 is not there
      {{"tavlin", "-platform", "offscreen"}, {"", "", "", ""}, true},
      {{"tavlin", "-platform", "xcb"}, {"offscreen", "", "", ""}, false},      // the option wins
      {{"tavlin", "-display", ":5"}, {"", ":4", "", ""}, true},
      {{"tavlin", "--help"}, {"", "", "", ""}, false},
  };
  for (const Row& row : rows)
    EXPECT_EQ(displayReachable(row.arguments, row.setting, probes), row.reachable)
        << row.setting.qpaPlatform << " | " << row.setting.display << " | " << row.setting.waylandDisplay;
}

// The commas after --list and --kill make sure those words appear on their own, not only as the
// start of --list-after and --kill-session.
TEST(DisplayCheck, TheLineWithoutADisplayNamesEveryCommandLineWord) {
  const std::string line = noDisplayLine();
  EXPECT_EQ(line.find('\n'), std::string::npos);
  for (const char* word : {"--list,", "--list-after", "--kill,", "--kill-session", "--disk", "--remove"})
    EXPECT_NE(line.find(word), std::string::npos) << word;
}

}  // namespace
