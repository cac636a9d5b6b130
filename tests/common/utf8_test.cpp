#include "common/utf8.h"

#include <gtest/gtest.h>

#include <iterator>
#include <set>
#include <string>

namespace {

const std::string kFFFD = "\xEF\xBF\xBD";

struct RepairCase {
  std::string input;
  std::string expected;
};

}  // namespace

TEST(Utf8Repair, ReplacesEachIllFormedPartOnce) {
  const RepairCase cases[] = {
      {"", ""},
      {"plain ascii", "plain ascii"},
      {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF" "b", "a" + kFFFD + "b"},
      {"\x80\x80", kFFFD + kFFFD},                       // stray continuation bytes, one each
      {"\xC0\xAF", kFFFD + kFFFD},                       // overlong "/" is never a slash
      {"\xE2\x82", kFFFD},                               // truncated at the end: one replacement
      {"\xE2\x82" "x", kFFFD + "x"},                     // truncated before ASCII
      {"\xED\xA0\x80", kFFFD + kFFFD + kFFFD},           // surrogate
      {"\xF4\x90\x80\x80", kFFFD + kFFFD + kFFFD + kFFFD},  // above U+10FFFF
      {"\xF0\x9F\x98", kFFFD},                           // emoji missing its last byte
      {std::string("nul\0inside", 10), std::string("nul\0inside", 10)},
  };
  for (const RepairCase& c : cases) EXPECT_EQ(repairUtf8(c.input), c.expected) << c.input;
}

TEST(Utf8Prefix, CutsAtCharacterBoundaries) {
  EXPECT_EQ(utf8Prefix("hello", 3), "hel");
  EXPECT_EQ(utf8Prefix("hello", 60), "hello");
  EXPECT_EQ(utf8Prefix("hello", 0), "");
  EXPECT_EQ(utf8Prefix("", 5), "");
  // Multi-byte letters are never split.
  EXPECT_EQ(utf8Prefix("\xC3\xA9\xC3\xA9\xC3\xA9", 2), "\xC3\xA9\xC3\xA9");
  EXPECT_EQ(utf8Prefix("\xF0\x9F\x98\x80x", 1), "\xF0\x9F\x98\x80");
  // "e" with a combining acute accent is one character.
  EXPECT_EQ(utf8Prefix("e\xCC\x81" "f", 1), "e\xCC\x81");
  // A flag is two regional indicators; a family emoji is joined by ZWJ.
  const std::string flag = "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA";
  EXPECT_EQ(utf8Prefix(flag + flag, 1), flag);
  const std::string family = "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9";
  EXPECT_EQ(utf8Prefix(family + "z", 1), family);
  EXPECT_EQ(utf8Prefix("\r\nx", 1), "\r\n");
  // An invalid byte counts as one character and is not swallowed with its neighbour.
  EXPECT_EQ(utf8Prefix("\xFF" "ab", 2), "\xFF" "a");
}

TEST(Utf8Trim, RemovesWhitespaceAndLineBreaksAtBothEnds) {
  EXPECT_EQ(trimWhitespace("  \t\nerror: bad\r\n\n"), "error: bad");
  EXPECT_EQ(trimWhitespace("\n\n  \n"), "");
  EXPECT_EQ(trimWhitespace(""), "");
  EXPECT_EQ(trimWhitespace("a b"), "a b");
  // No-break space and the line separator are white space too; U+FFFD is not.
  EXPECT_EQ(trimWhitespace("\xC2\xA0x\xE2\x80\xA8"), "x");
  EXPECT_EQ(trimWhitespace("\xEF\xBF\xBD "), "\xEF\xBF\xBD");
  // A trailing byte that is not a whole character stays.
  EXPECT_EQ(trimWhitespace("x\xA0"), "x\xA0");
}

TEST(Utf8Trim, HorizontalSpaceLeavesLineBreaks) {
  EXPECT_EQ(trimHorizontalSpace("\xE3\x80\x80 \tnode x\xC2\xA0\xE2\x80\x89"), "node x");
  EXPECT_EQ(trimHorizontalSpace("\nx\v\xE2\x80\xA8"), "\nx\v\xE2\x80\xA8");
  EXPECT_EQ(trimHorizontalSpace("x\xA0"), "x\xA0");
}

// A line of the command line: controls as spaces, unseen characters as marks, bad bytes escaped.
TEST(Utf8OneLine, ControlsBecomeSpacesInvisiblesMarksAndBadBytesEscapes) {
  const std::pair<std::string, std::string> cases[] = {
      // C0 (NUL included), DEL and C1 as characters: one space each.
      {std::string("a\0b\x1f\x7f\xC2\x80\xC2\x9F|", 10), "a b    |"},
      // Bytes that are not UTF-8, a lone C1 byte among them, escaped byte by byte.
      {"\x9B|\xE2\x80|caf\xE9|\xC0\xAF|\xC3", "\\x9b|\\xe2\\x80|caf\\xe9|\\xc0\\xaf|\\xc3"},
      {"line\u2028para\u2029x", "line<U+2028>para<U+2029>x"},
      {"agent-\u200Bz \u202Eevil", "agent-<U+200B>z <U+202E>evil"},
      // Blanks and a backslash are shown as they are.
      {"\xC2\xA0nb \\x41", "\xC2\xA0nb \\x41"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(shownOnOneLine(text), shown) << text;
}

// As procps shows a command line in a UTF-8 locale (each case checked against ps).
TEST(Utf8Controls, ProcessListingsShowQuestionMarks) {
  const std::pair<std::string, std::string> cases[] = {
      {"tab\there del\x7f", "tab?here del?"},
      {"c1\xC2\x85y ls\xE2\x80\xA8x", "c1?y ls?x"},                              // one "?" per character
      {"sur\xED\xA0\x80x over\xC0\xAFx cut\xE2\x82", "sur???x over??x cut??"},  // one per byte
      {"utf\xC3\xA9\xE2\x82\xAC nb\xC2\xA0x zw\xE2\x80\x8Bq", "utf\xC3\xA9\xE2\x82\xAC nb\xC2\xA0x zw\xE2\x80\x8Bq"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(controlsAsQuestionMarks(text), shown) << text;
}

// Every code point that reorders the text around it or shows nothing, and neighbours that show.
TEST(Utf8Invisible, EachInvisibleCharacterShowsAsAMark) {
  const std::pair<std::string, std::string> cases[] = {
      {"agent-\u202Eevil", "agent-<U+202E>evil"},
      {"\u202A\u202B\u202C\u202D", "<U+202A><U+202B><U+202C><U+202D>"},
      {"\u2066a\u2067b\u2068c\u2069", "<U+2066>a<U+2067>b<U+2068>c<U+2069>"},
      {"x\u200Ey\u200Fz\u061C", "x<U+200E>y<U+200F>z<U+061C>"},
      // Separators that terminals do not break at, and characters of no width.
      {"a\u2028b\u2029c", "a<U+2028>b<U+2029>c"},
      {"agent-\u200Bz", "agent-<U+200B>z"},
      {"\u2060\u2061\u2064\u206A\uFEFF\u00AD\u180E\u3164\uFFA0\U0001D173\U000E0001",
       "<U+2060><U+2061><U+2064><U+206A><U+FEFF><U+00AD><U+180E><U+3164><U+FFA0><U+1D173><U+E0001>"},
      // A joiner beside ASCII, a blank, an unseen character or the end joins nothing that shows.
      {"agent-\u200Dz agent-\u200Cz", "agent-<U+200D>z agent-<U+200C>z"},
      {"\u00E9\u200D \u200D\u00E9 \u200D", "\u00E9<U+200D> <U+200D>\u00E9 <U+200D>"},
      {"\u00E9\u200D\u200D\u00E9 \u00E9\u200B\u200D\u00E9", "\u00E9<U+200D><U+200D>\u00E9 \u00E9<U+200B><U+200D>\u00E9"},
      // Between characters that show, outside ASCII, a joiner does its work: emoji sequences
      // (after a skin tone or a variation selector too), Persian and Devanagari.
      {"\U0001F468\u200D\U0001F469\u200D\U0001F467", "\U0001F468\u200D\U0001F469\u200D\U0001F467"},
      {"\U0001F44D\U0001F3FD\u200D\u2642\uFE0F \u2764\uFE0F\u200D\U0001F525",
       "\U0001F44D\U0001F3FD\u200D\u2642\uFE0F \u2764\uFE0F\u200D\U0001F525"},
      {"\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 \u0915\u094D\u200D\u0937",
       "\u0645\u06CC\u200C\u062E\u0648\u0627\u0647\u0645 \u0915\u094D\u200D\u0937"},
      // Variation selectors, tags and the combining grapheme joiner change what is before them.
      {"\u2764\uFE0F a\u034F \U0001F3F4\U000E0067\U000E007F", "\u2764\uFE0F a\u034F \U0001F3F4\U000E0067\U000E007F"},
      // Spaces and letters beside the ranges stay as they are.
      {"\u202F\u205F\u061B\u2027\u2010", "\u202F\u205F\u061B\u2027\u2010"},
      // A cut-off invisible character is none; the bytes stay.
      {"a\xE2\x80 \xE2\x81", "a\xE2\x80 \xE2\x81"},
      {"d\u00E9j\u00E0 \u05E9\u05DC\u05D5\u05DD", "d\u00E9j\u00E0 \u05E9\u05DC\u05D5\u05DD"},
  };
  for (const auto& [text, shown] : cases) EXPECT_EQ(invisiblesAsMarks(text), shown) << text;
}

// The escaped form is one line that neither moves the terminal nor reorders it, and no two texts
// share one, so that the printed form names exactly one text.
TEST(Utf8Escape, EscapesControlsInvisiblesAndBadBytesAndKeepsTextsApart) {
  const std::pair<std::string, std::string> cases[] = {
      {"/r/plain caf\u00E9", "/r/plain caf\u00E9"},
      {"a\\b\tc\nd\re", "a\\\\b\\tc\\nd\\re"},
      {std::string("nul\0esc\x1b del\x7f c1\xC2\x9B", 18), "nul\\x00esc\\x1b del\\x7f c1\\xc2\\x9b"},
      {"agent-\u202Eevil", "agent-\\xe2\\x80\\xaeevil"},
      {"\u2066x\u2069\u200F\u061C", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9\\xe2\\x80\\x8f\\xd8\\x9c"},
      {"cut\xE2\x80 bad\xFF", "cut\\xe2\\x80 bad\\xff"},
      {"emoji cut at the end \xF0\x9F\x98", "emoji cut at the end \\xf0\\x9f\\x98"},
      {"agent-\u200Bz", "agent-\\xe2\\x80\\x8bz"},
      {"agent-\u200Dz", "agent-\\xe2\\x80\\x8dz"},
      {"a\u2028b\uFEFF", "a\\xe2\\x80\\xa8b\\xef\\xbb\\xbf"},
      {"/r/\U0001F468\u200D\U0001F469", "/r/\U0001F468\u200D\U0001F469"},
      // A joiner beside a C1 control, which is escaped: no mark is left beside the escape.
      {"\xC2\x85\u200D\u00E9", "\\xc2\\x85\\xe2\\x80\\x8d\u00E9"},
  };
  std::set<std::string> printed;
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(escapeControls(text), escaped) << text;
    EXPECT_EQ(invisiblesAsMarks(escaped), escaped) << "no invisible character is left";
    EXPECT_EQ(shownOnOneLine(escaped), escaped) << "no control character or bad byte is left";
    printed.insert(escaped);
  }
  EXPECT_EQ(printed.size(), std::size(cases));
  // A text that looks like another's escape is escaped once more.
  EXPECT_NE(escapeControls("x\\ty"), escapeControls("x\ty"));
  EXPECT_NE(escapeControls("x\\xe2\\x80\\xae"), escapeControls("x\u202E"));
  EXPECT_NE(escapeControls("x\\xe2\\x80\\x8b"), escapeControls("x\u200B"));
}
