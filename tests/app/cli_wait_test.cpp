// "--list-after": which operands read as a wait, and that no wait reaches the clock in one piece
// larger than an hour or as NaN.
#include "app/cli_words.h"
#include "cli_harness.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numeric>

namespace {

TEST(ListAfter, WaitsWhatTheOperandSaysThenScansAgainAndLists) {
  struct Case {
    std::vector<std::string> arguments;
    std::vector<double> slept;
  };
  // Operands read as C floating-point numbers, sign, hex and exponent forms included, and 7200.5 s
  // goes as two full hours and then 0.5. Leftover text, a second operand or no operand waits the
  // default 10 s, while zero, negatives, -inf, NaN and a value that underflows to zero skip the
  // wait.
  for (const Case& c : {Case{{"--list-after", "2.5"}, {2.5}},
                        Case{{"--list-after", "+1.5"}, {1.5}},
                        Case{{"--list-after", "0x1p1"}, {2.0}},
                        Case{{"--list-after", "5e-1"}, {0.5}},
                        Case{{"--list-after", "7200.5"}, {3600, 3600, 0.5}},
                        Case{{"--list-after", "soon"}, {10}},
                        Case{{"--list-after", " 2"}, {10}},
                        Case{{"--list-after", "2 "}, {10}},
                        Case{{"--list-after", "2,5"}, {10}},
                        Case{{"--list-after", "1e"}, {10}},
                        Case{{"--list-after", "+-2"}, {10}},
                        Case{{"--list-after", "-0xnan"}, {10}},
                        Case{{"--list-after", ""}, {10}},
                        Case{{"--list-after", "1", "2"}, {10}},
                        Case{{"--list-after"}, {10}},
                        Case{{"--list-after", "0"}, {}},
                        Case{{"--list-after", "-3"}, {}},
                        Case{{"--list-after", "-inf"}, {}},
                        Case{{"--list-after", "nan"}, {}},
                        Case{{"--list-after", "-nan"}, {}},
                        Case{{"--list-after", "1e-999"}, {}}}) {
    CliWorld world;
    const CliWorld::Result result = world.run(c.arguments);
    EXPECT_EQ(world.slept, c.slept) << c.arguments.back();
    // One scan runs before the wait and one after it, and the second one's listing is printed.
    EXPECT_EQ(world.scans, 2);
    EXPECT_EQ(result.out, "orphans: 0, \u2013\nlive: 0\nsessions: 0\n");
    EXPECT_EQ(result.status, 0);
  }
}

TEST(ListAfter, HugeWaitsReadInFullAndGoInBoundedSteps) {
  // 1e999 overflows to HUGE_VAL and is kept as read instead of being treated as unreadable.
  EXPECT_EQ(CLI::detail::waitSeconds({"--list-after", "1e999"}), HUGE_VAL);
  EXPECT_EQ(CLI::detail::waitSeconds({"--list-after", "inf"}), HUGE_VAL);
  EXPECT_EQ(CLI::detail::waitSeconds({"--list-after", "1e308"}), 1e308);
  // After "0x" strtod reads only the "0": the rest is trailing text and the default holds.
  EXPECT_EQ(CLI::detail::waitSeconds({"--list-after", "0xinf"}), 10.0);
  EXPECT_EQ(CLI::detail::waitSeconds({"--list-after", "0xInfinity"}), 10.0);

  std::vector<double> steps;
  // 1e7 s goes in steps of at most 3600: 2777 full hours make 9,997,200 s, and a last step of
  // 2,800 s brings the count to 2778.
  CLI::detail::wait(1e7, [&](double seconds) { steps.push_back(seconds); });
  ASSERT_EQ(steps.size(), 2778u);
  EXPECT_EQ(*std::max_element(steps.begin(), steps.end()), 3600.0);
  EXPECT_DOUBLE_EQ(std::accumulate(steps.begin(), steps.end(), 0.0), 1e7);
}

}  // namespace
