/*
 * Checks that the JSON layer keeps full 64-bit integers through a parse and dump, rejects
 * malformed input and nesting deeper than kMaxDepth, and repairs invalid UTF-8 when dumping.
 */
#include "common/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

TEST(Json, KeepsExact64BitIntegers) {
  // The edge values of both 64-bit types must come back and dump unchanged, which a double could
  // not hold.
  auto value = json::parse(R"({"big":9223372036854775807,"huge":18446744073709551615})");
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["big"].get<std::int64_t>(), INT64_MAX);
  EXPECT_EQ((*value)["huge"].get<std::uint64_t>(), UINT64_MAX);
  EXPECT_EQ(json::dump(*value), R"({"big":9223372036854775807,"huge":18446744073709551615})");
}

TEST(Json, RefusesMalformedAndTooDeepText) {
  for (std::string text : {"", "{", "[1,]", "nul", "{\"a\":1} trailing"}) EXPECT_FALSE(json::parse(text)) << text;
  // One level past kMaxDepth is refused, while exactly kMaxDepth below is accepted.
  std::string deep(json::kMaxDepth + 1, '[');
  deep += std::string(json::kMaxDepth + 1, ']');
  EXPECT_FALSE(json::parse(deep));
  std::string ok(json::kMaxDepth, '[');
  ok += std::string(json::kMaxDepth, ']');
  EXPECT_TRUE(json::parse(ok));
  // Brackets inside strings do not count as nesting.
  EXPECT_TRUE(json::parse("\"" + std::string(1000, '[') + "\""));
}

TEST(Json, DumpReplacesInvalidUtf8) {
  json::Value value = std::string("a\xff" "b");
  // The invalid byte is replaced by the UTF-8 replacement character, and its neighbours stay.
  EXPECT_EQ(json::dump(value), "\"a\xef\xbf\xbd" "b\"");
}
