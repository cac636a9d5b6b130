/*
 * Reads the arguments into a Launch and says when a start as root earns a note. A command word
 * right after the executable's path wins over every other form; --render-logo, --snapshot and
 * --pretend-update count only as the sole argument with exactly one operand.
 */
#include "app/launch.h"

#include <algorithm>
#include <array>
#include <string_view>

bool isCommandWord(const std::string& word) {
  static constexpr std::array<std::string_view, 6> kWords = {
      "--list", "--list-after", "--kill", "--kill-session", "--disk", "--remove"};
  return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

Launch decideLaunch(const std::vector<std::string>& arguments) {
  Launch launch;
  if (arguments.size() >= 2 && isCommandWord(arguments[1])) {
    launch.mode = Launch::Mode::commandLine;
    // The word stays first in words, with its operands after it.
    launch.words.assign(arguments.begin() + 1, arguments.end());
    return launch;
  }
  if (arguments.size() == 3 && arguments[1] == "--render-logo") {
    launch.mode = Launch::Mode::renderLogo;
    launch.path = arguments[2];
    return launch;
  }
  // --welcome counts anywhere, as an operand too.
  launch.welcome = std::find(arguments.begin(), arguments.end(), "--welcome") != arguments.end();
  if (arguments.size() == 3 && arguments[1] == "--snapshot") {
    launch.mode = Launch::Mode::snapshot;
    launch.path = arguments[2];
  }
  // This leaves the mode unchanged, so the tray application still starts.
  if (arguments.size() == 3 && arguments[1] == "--pretend-update") launch.pretendUpdate = arguments[2];
  return launch;
}

std::optional<std::string> rootNote(Launch::Mode mode, std::uint32_t uid, std::optional<std::uint32_t> sudoUid) {
  if (uid != 0) return std::nullopt;
  const bool says = mode == Launch::Mode::application ||
                    (mode == Launch::Mode::commandLine && sudoUid.value_or(0) != 0);
  if (!says) return std::nullopt;
  return "tavlin: running as root, so it shows root's Claude Code sessions, not yours; start it as your own user";
}
