#pragma once
// The words of the welcome tour's five pages and of its live parts. Plain functions of the values
// they show, so they are checked without a display.
#include <cstdint>
#include <string>

inline constexpr int kTourPages = 5;

struct PageWords {
  std::string title;
  std::string text;
  bool operator==(const PageWords&) const = default;
};

// Where the program lives on this desktop, as the first page tells it: a tray at the top or the
// bottom of the screen, a tray that does not say where it is, or no tray (a window).
enum class TrayPlace { top, bottom, unknown, none };

// Page 0 to 3 as numbered; every other number is the last page, whose text names the interval.
PageWords welcomePageWords(int page, std::int64_t intervalSeconds, TrayPlace place = TrayPlace::top);

// The line under the second page's picture: what the last scan found, or that none has finished.
std::string rightNowLine(bool scanned, std::int64_t leftovers, std::uint64_t memory);

// The label of the third page's switch.
std::string idleSwitchLabel(std::int64_t limitMinutes);

inline const std::string kLoginSwitchLabel = "Start tavlin when I log in";
