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
  if (arguments.size() >= 2 && isCommandWord(arguments[1]))
    return {Launch::Mode::commandLine, {arguments.begin() + 1, arguments.end()}, {}};
  if (arguments.size() == 3 && arguments[1] == "--render-logo")
    return {Launch::Mode::renderLogo, {}, arguments[2]};
  if (arguments.size() == 3 && arguments[1] == "--snapshot")
    return {Launch::Mode::snapshot, {}, arguments[2]};
  return {};
}
