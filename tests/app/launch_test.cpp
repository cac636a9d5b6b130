// Which way a run of the executable goes, from its arguments alone.
#include "app/launch.h"

#include <gtest/gtest.h>

namespace {

using Mode = Launch::Mode;

// Builds the Launch a case expects, field by field; the helpers below leave empty the fields their
// mode does not use, so equality compares all five.
Launch make(Mode mode, std::vector<std::string> words, std::string path, std::optional<std::string> pretendUpdate,
            bool welcome) {
  Launch launch;
  launch.mode = mode;
  launch.words = std::move(words);
  launch.path = std::move(path);
  launch.pretendUpdate = std::move(pretendUpdate);
  launch.welcome = welcome;
  return launch;
}
Launch cli(std::vector<std::string> words) { return make(Mode::commandLine, std::move(words), {}, {}, false); }
Launch logo(std::string path) { return make(Mode::renderLogo, {}, std::move(path), {}, false); }
// welcome is false unless given, because most snapshot cases carry no --welcome.
Launch snapshot(std::string folder, bool welcome = false) {
  return make(Mode::snapshot, {}, std::move(folder), {}, welcome);
}
Launch app(std::optional<std::string> pretendUpdate, bool welcome = false) {
  return make(Mode::application, {}, {}, std::move(pretendUpdate), welcome);
}

TEST(Launch, DecidesFromTheArgumentsAlone) {
  struct Case {
    std::vector<std::string> arguments;
    Launch expected;
  };
  // The case with "--welcome" alone shows that this word is recognised even at index 0, where the
  // executable's path would be.
  const std::string exe = "/usr/bin/tavlin";
  // A command-line word must come straight after the executable, matches exactly and takes every
  // later word, --welcome included; --render-logo and --snapshot take exactly one word, whatever
  // it is, and a --welcome after that word turns the run into the application with welcome set and
  // the folder or version dropped.
  for (const Case& c : {
           // Only the executable, or no arguments at all, gives a default-constructed Launch, as
           // do the unmatched shapes below, such as --render-logo with no word.
           Case{{exe}, {}},
           Case{{}, {}},
           Case{{exe, "--list"}, cli({"--list"})},
           Case{{exe, "--list", "a", "b"}, cli({"--list", "a", "b"})},
           Case{{exe, "--list-after", "2.5"}, cli({"--list-after", "2.5"})},
           Case{{exe, "--kill"}, cli({"--kill"})},
           Case{{exe, "--kill-session", "12"}, cli({"--kill-session", "12"})},
           Case{{exe, "--disk"}, cli({"--disk"})},
           Case{{exe, "--remove", "x", "--welcome"}, cli({"--remove", "x", "--welcome"})},
           Case{{exe, "--disk", "--render-logo"}, cli({"--disk", "--render-logo"})},
           Case{{exe, "--LIST"}, {}},
           Case{{exe, "list"}, {}},
           Case{{exe, "--welcome", "--disk"}, app({}, true)},
           Case{{exe, "x", "--disk"}, {}},
           Case{{exe, "--render-logo", "logo.png"}, logo("logo.png")},
           Case{{exe, "--render-logo", "--list"}, logo("--list")},
           Case{{exe, "--render-logo"}, {}},
           Case{{exe, "--render-logo", "a", "b"}, {}},
           Case{{exe, "--snapshot", "/tmp/shots"}, snapshot("/tmp/shots")},
           Case{{exe, "--snapshot", "--disk"}, snapshot("--disk")},
           Case{{exe, "--snapshot"}, {}},
           Case{{exe, "--snapshot", "a", "b"}, {}},
           Case{{exe, "--pretend-update", "2.0"}, app("2.0")},
           Case{{exe, "--pretend-update", "--welcome"}, app("--welcome", true)},
           Case{{exe, "--pretend-update", "2.0", "--welcome"}, app({}, true)},
           Case{{exe, "--pretend-update"}, {}},
           Case{{exe, "2.0", "--pretend-update"}, {}},
           Case{{exe, "--welcome"}, app({}, true)},
           Case{{"--welcome"}, app({}, true)},
           Case{{exe, "--snapshot", "/tmp/shots", "--welcome"}, app({}, true)},
           Case{{exe, "--snapshot", "--welcome"}, snapshot("--welcome", true)},
       }) {
    // Printing the arguments names the case that failed.
    EXPECT_EQ(decideLaunch(c.arguments), c.expected) << ::testing::PrintToString(c.arguments);
  }
}

// As root the program sees root's sessions: the tray application says so always, the command line
// only when sudo ran it for another user.
TEST(Launch, AsRootTheTrayApplicationSaysWhoseSessionsItShows) {
  struct Case {
    Mode mode;
    std::uint32_t uid;
    std::optional<std::uint32_t> sudoUid;
    bool says;
  };
  // As root, the application always gets a note; the command line gets one only when a sudo uid
  // other than 0 is present; snapshot and renderLogo get none even as root.
  for (const Case& c : {
           Case{Mode::application, 0, std::nullopt, true},
           Case{Mode::application, 0, 1000, true},
           Case{Mode::application, 1000, std::nullopt, false},
           Case{Mode::application, 1000, 1000, false},
           Case{Mode::commandLine, 0, 1000, true},
           Case{Mode::commandLine, 0, std::nullopt, false},
           Case{Mode::commandLine, 0, 0, false},
           Case{Mode::commandLine, 1000, 1000, false},
           Case{Mode::snapshot, 0, std::nullopt, false},
           Case{Mode::renderLogo, 0, 1000, false},
       }) {
    // Only whether a note exists is compared here; its wording is checked once, below, for the
    // root application case.
    const std::optional<std::string> note = rootNote(c.mode, c.uid, c.sudoUid);
    EXPECT_EQ(note.has_value(), c.says) << static_cast<int>(c.mode) << " uid " << c.uid;
  }
  EXPECT_EQ(rootNote(Mode::application, 0, std::nullopt),
            "tavlin: running as root, so it shows root's Claude Code sessions, not yours; start it as your own user");
}

}  // namespace
