/*
 * Checks svgPath against a small path grammar. It accepts absolute M, L, C and Z, with numbers
 * parted by spaces or commas and an optional sign or leading point. The cases show three ways bad
 * input is handled: some forms reject the whole text, an extra number ends reading at that point,
 * and an unknown command is skipped while later ones are still read. Each parsed path is flattened
 * to a list of (type, x, y) elements so it can be compared as a whole.
 */
#include "controls/svg_path.h"

#include <gtest/gtest.h>

#include <QPainterPath>
#include <string>
#include <vector>

namespace {

// One path element with only its type and point; the defaulted == lets EXPECT_EQ compare whole
// vectors.
struct Element {
  QPainterPath::ElementType type;
  double x, y;
  bool operator==(const Element&) const = default;
};

std::vector<Element> elements(const QPainterPath& path) {
  std::vector<Element> out;
  for (int i = 0; i < path.elementCount(); ++i) {
    const auto e = path.elementAt(i);
    out.push_back({e.type, e.x, e.y});
  }
  return out;
}

constexpr auto Move = QPainterPath::MoveToElement;
constexpr auto Line = QPainterPath::LineToElement;
constexpr auto Curve = QPainterPath::CurveToElement;
constexpr auto CurveData = QPainterPath::CurveToDataElement;

struct Case {
  const char* name;
  const char* text;
  std::vector<Element> expected;
};

// Failures print only the case's name, which also names the test instance.
void PrintTo(const Case& c, std::ostream* out) {
  *out << c.name;
}

class SvgPathGrammar : public testing::TestWithParam<Case> {};

TEST_P(SvgPathGrammar, ReadsWhatTheGrammarAllowsAndDropsTheRest) {
  EXPECT_EQ(elements(svgPath(GetParam().text)), GetParam().expected) << GetParam().text;
}

// Each name becomes part of a test name, so every name must be unique and a valid identifier.
INSTANTIATE_TEST_SUITE_P(
    Cases, SvgPathGrammar,
    testing::Values(
        Case{"Spaces", "M1 2L3 4", {{Move, 1, 2}, {Line, 3, 4}}},
        Case{"Commas", "M1,2L3,4", {{Move, 1, 2}, {Line, 3, 4}}},
        Case{"SpacesAroundCommands", "M1 2 L3 4 ", {{Move, 1, 2}, {Line, 3, 4}}},
        Case{"RelativeMove", "m1 2", {}},
        Case{"LineWithFourNumbers", "M0 0L1 2 3 4", {{Move, 0, 0}}},
        Case{"Curve", "M0 0C1 2 3 4 5 6", {{Move, 0, 0}, {Curve, 1, 2}, {CurveData, 3, 4}, {CurveData, 5, 6}}},
        Case{"NegativeAfterSpace", "M1 -2", {{Move, 1, -2}}},
        Case{"NegativeWithoutSpace", "M1-2", {}},
        Case{"Exponent", "M1e2 3", {}},
        Case{"Tab", "M1\t2", {}},
        Case{"PlusAndLeadingPoint", "M+1 .5", {{Move, 1, 0.5}}},
        Case{"Close", "M0 0L1 0L1 1Z", {{Move, 0, 0}, {Line, 1, 0}, {Line, 1, 1}, {Line, 0, 0}}},
        Case{"CloseIgnoresNumbers", "M0 0L1 0L1 1Z 7", {{Move, 0, 0}, {Line, 1, 0}, {Line, 1, 1}, {Line, 0, 0}}},
        Case{"UnknownCommand", "M0 0Q1 1 2 2L3 3", {{Move, 0, 0}, {Line, 3, 3}}},
        Case{"NonLatinLetter", "M0 0λ1 1L3 3", {{Move, 0, 0}, {Line, 3, 3}}},
        Case{"Empty", "", {}}),
    [](const testing::TestParamInfo<Case>& test) { return std::string(test.param.name); });

TEST(SvgPath, ReadsTheDollShapeWhole) {
  // Z closes the band with a line back to its start, so the path encloses an area.
  const QPainterPath band = svgPath("M5.34 14.6L18.66 14.6L18.7 15.9L5.3 15.9Z");
  // The bounding box must match the written decimals exactly.
  EXPECT_EQ(band.boundingRect(), QRectF(QPointF(5.3, 14.6), QPointF(18.7, 15.9)));
  EXPECT_TRUE(band.contains(QPointF(12, 15.2)));
}

}  // namespace
