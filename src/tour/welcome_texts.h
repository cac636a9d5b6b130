#pragma once
// The words of the welcome tour's five pages and of its live parts. Plain functions of the values
// they show, so they are checked without a display.
#include <cstdint>
#include <string>

inline constexpr int kTourPages = 5;

struct PageWords {
  std::string title;
  std::string text;
};

// Page 0 to 3 as numbered; every other number is the last page, whose text names the interval.
PageWords welcomePageWords(int page, std::int64_t intervalSeconds);

// The line under the second page's picture: what the last scan found, or that none has finished.
std::string rightNowLine(bool scanned, std::int64_t leftovers, std::uint64_t memory);

// The label of the third page's switch.
std::string idleSwitchLabel(std::int64_t limitMinutes);

inline const std::string kLoginSwitchLabel = "Start tavlin when I log in";
