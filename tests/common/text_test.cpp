/*
 * Checks the text helpers: full decimal text for any integer type, a count with its singular or
 * plural noun, strict number parsing, and trimming of a given set of characters.
 */
#include "common/text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

// Both 64-bit extremes are included, which would lose digits if the value passed through a
// narrower or signed type.
TEST(Decimal, EveryIntegerTypeInFull) {
  EXPECT_EQ(decimal(0), "0");
  EXPECT_EQ(decimal(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(decimal(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615");
  EXPECT_EQ(decimal(std::int32_t{-42}), "-42");
  EXPECT_EQ(decimal(std::size_t{7}), "7");
}

// Only a count of exactly 1 takes the singular, and 0 takes the plural. Without a plural the
// singular gets "s", as in the size_t maximum with "byte".
TEST(Counted, SingularOnlyForOne) {
  const struct {
    std::int64_t count;
    const char* singular;
    const char* plural;  // null: the singular and "s"
    const char* text;
  } rows[] = {
      {0, "closed session", nullptr, "0 closed sessions"},
      {1, "closed session", nullptr, "1 closed session"},
      {2, "closed session", nullptr, "2 closed sessions"},
      {1, "process", "processes", "1 process"},
      {11, "process", "processes", "11 processes"},
      {1, "protected process is", "protected processes are", "1 protected process is"},
      {3, "protected process is", "protected processes are", "3 protected processes are"},
      {2, "hr", "hr", "2 hr"},
  };
  for (const auto& row : rows)
    EXPECT_EQ(row.plural ? counted(row.count, row.singular, row.plural) : counted(row.count, row.singular), row.text);
  EXPECT_EQ(counted(std::numeric_limits<std::size_t>::max(), "byte"), "18446744073709551615 bytes");
}

// The whole text must be the number, with at most one leading sign. Spaces, hex, decimals and
// values past the int32 range give nothing; leading zeros are accepted, so "007" reads as 7.
TEST(ReadNumber, WholeTextWithOneSignOrNothing) {
  const struct {
    const char* text;
    std::optional<std::int32_t> value;
  } rows[] = {
      {"42", 42},           {"+42", 42},          {"-42", -42},       {"007", 7},
      {"2147483647", 2147483647}, {"2147483648", std::nullopt}, {"-2147483649", std::nullopt},
      {"", std::nullopt},   {"+", std::nullopt},  {"+-1", std::nullopt}, {"++1", std::nullopt},
      {"--1", std::nullopt}, {" 1", std::nullopt}, {"1 ", std::nullopt}, {"1x", std::nullopt},
      {"0x10", std::nullopt}, {"1.0", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(readNumber<std::int32_t>(row.text), row.value) << row.text;
}

// Unsigned reads refuse "-1" and any value past the maximum. A double accepts "inf" but refuses a
// value too large to hold, such as "1e999".
TEST(ReadNumber, UnsignedAndFloatingPoint) {
  EXPECT_EQ(readNumber<std::uint64_t>("18446744073709551615"), std::numeric_limits<std::uint64_t>::max());
  EXPECT_EQ(readNumber<std::uint64_t>("18446744073709551616"), std::nullopt);
  EXPECT_EQ(readNumber<std::uint64_t>("-1"), std::nullopt);
  EXPECT_EQ(readNumber<double>("+1.5e3"), 1500.0);
  EXPECT_EQ(readNumber<double>("-0.25"), -0.25);
  EXPECT_TRUE(std::isinf(*readNumber<double>("inf")));
  EXPECT_EQ(readNumber<double>("1e999"), std::nullopt);
  EXPECT_EQ(readNumber<double>("+-1"), std::nullopt);
  EXPECT_EQ(readNumber<double>("1.5 "), std::nullopt);
}

// Only the listed characters are removed, and only at the ends. A no-break space is not in the set
// " ", so it stays.
TEST(Trimmed, OnlyTheGivenCharactersAtEitherEnd) {
  EXPECT_EQ(trimmed(" \tHidden = true\t ", " \t"), "Hidden = true");
  EXPECT_EQ(trimmed("--home-me-src--", "-"), "home-me-src");
  EXPECT_EQ(trimmed(" \t ", " \t"), "");
  EXPECT_EQ(trimmed("", " "), "");
  EXPECT_EQ(trimmed("\u00a0x\u00a0", " "), "\u00a0x\u00a0");
}
