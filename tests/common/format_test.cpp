/*
 * Checks the texts made for byte counts, ages in seconds and limits in minutes, each against a
 * table of exact inputs and outputs, plus the largest byte count and a comma-decimal locale.
 */
#include "common/format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdint>
#include <limits>

// Zero shows a dash, and any count under 1048576 shows "<1 MB". Megabytes are whole: 1572864 and
// 2621440 both give "2 MB". One byte under 1073741824 gives "1024 MB", while 1073741824 itself
// switches to one-decimal gigabytes.
TEST(FormatBytes, Table) {
  const std::pair<std::uint64_t, const char*> rows[] = {
      {0, "\u2013"},           {1, "<1 MB"},          {1048575, "<1 MB"},
      {1048576, "1 MB"},       {1572864, "2 MB"},     {2621440, "2 MB"},
      {1073741823, "1024 MB"}, {1073741824, "1.0 GB"}, {1610612736, "1.5 GB"},
      {1099511627776, "1024.0 GB"},
  };
  for (auto [bytes, text] : rows) EXPECT_EQ(formatBytes(bytes), text) << bytes;
}

TEST(FormatBytes, LargestCountIsGigabytes) {
  // UINT64_MAX divided by 1073741824 is just under 17179869184, which shows as that number with
  // ".0".
  EXPECT_EQ(formatBytes(std::numeric_limits<std::uint64_t>::max()), "17179869184.0 GB");
}

TEST(FormatBytes, IgnoresCommaDecimalLocale) {
  // Only takes effect where the locale is installed; the text must not change either way.
  const char* old = std::setlocale(LC_ALL, nullptr);
  std::string saved = old ? old : "C";
  std::setlocale(LC_ALL, "de_DE.UTF-8");
  EXPECT_EQ(formatBytes(1610612736), "1.5 GB");
  // The saved name restores the earlier locale, so later tests do not run under the German one.
  std::setlocale(LC_ALL, saved.c_str());
}

// Values are truncated to the largest whole unit: 119 gives 1m and 172799 gives 1d. A negative
// count stays in seconds with its sign.
TEST(HumanAge, TruncatesToWholeUnits) {
  const std::pair<std::int64_t, const char*> rows[] = {
      {0, "0s"},   {59, "59s"},   {60, "1m"},    {119, "1m"},     {3599, "59m"},  {3600, "1h"},
      {7199, "1h"}, {86399, "23h"}, {86400, "1d"}, {172799, "1d"}, {172800, "2d"}, {-5, "-5s"},
  };
  for (auto [seconds, text] : rows) EXPECT_EQ(humanAge(seconds), text) << seconds;
}

// A limit shows hours and the minutes left over, and omits the minutes when they are zero. For a
// negative limit both parts carry the sign: -90 gives "-1 h -30 min".
TEST(FormatLimit, Table) {
  const std::pair<std::int64_t, const char*> rows[] = {
      {0, "0 min"},       {30, "30 min"},        {59, "59 min"}, {60, "1 h"},
      {61, "1 h 1 min"},  {90, "1 h 30 min"},    {120, "2 h"},   {125, "2 h 5 min"},
      {-90, "-1 h -30 min"}, {-59, "-59 min"},
  };
  for (auto [minutes, text] : rows) EXPECT_EQ(formatLimit(minutes), text) << minutes;
}
