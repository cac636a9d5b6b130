// Which way a run of the executable goes, from its arguments alone.
#include "app/launch.h"

#include <gtest/gtest.h>

namespace {

using Mode = Launch::Mode;

TEST(Launch, DecidesFromTheArgumentsAlone) {
  struct Case {
    std::vector<std::string> arguments;
    Launch expected;
  };
  const std::string exe = "/usr/bin/tavlin";
  for (const Case& c : {
           Case{{exe}, {}},
           Case{{}, {}},
           Case{{exe, "--list"}, {Mode::commandLine, {"--list"}, {}}},
           Case{{exe, "--list", "a", "b"}, {Mode::commandLine, {"--list", "a", "b"}, {}}},
           Case{{exe, "--list-after", "2.5"}, {Mode::commandLine, {"--list-after", "2.5"}, {}}},
           Case{{exe, "--kill"}, {Mode::commandLine, {"--kill"}, {}}},
           Case{{exe, "--kill-session", "12"}, {Mode::commandLine, {"--kill-session", "12"}, {}}},
           Case{{exe, "--disk"}, {Mode::commandLine, {"--disk"}, {}}},
           Case{{exe, "--remove", "x", "--welcome"}, {Mode::commandLine, {"--remove", "x", "--welcome"}, {}}},
           Case{{exe, "--disk", "--render-logo"}, {Mode::commandLine, {"--disk", "--render-logo"}, {}}},
           Case{{exe, "--LIST"}, {}},
           Case{{exe, "list"}, {}},
           Case{{exe, "--welcome", "--disk"}, {}},
           Case{{exe, "x", "--disk"}, {}},
           Case{{exe, "--render-logo", "logo.png"}, {Mode::renderLogo, {}, "logo.png"}},
           Case{{exe, "--render-logo", "--list"}, {Mode::renderLogo, {}, "--list"}},
           Case{{exe, "--render-logo"}, {}},
           Case{{exe, "--render-logo", "a", "b"}, {}},
           Case{{exe, "--snapshot", "/tmp/shots"}, {Mode::snapshot, {}, "/tmp/shots"}},
           Case{{exe, "--snapshot", "--disk"}, {Mode::snapshot, {}, "--disk"}},
           Case{{exe, "--snapshot"}, {}},
           Case{{exe, "--snapshot", "a", "b"}, {}},
           Case{{exe, "--pretend-update", "2.0"}, {}},
           Case{{exe, "--welcome"}, {}},
       }) {
    EXPECT_EQ(decideLaunch(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
  }
}

}  // namespace
