/*
 * Checks the JSON form of `DiskItem` lists. `encodeDiskItems` and `encodeDiskItemsText` yield an
 * optional JSON value or text, and both come back empty when any string is not UTF-8.
 * `decodeDiskItemsText` fills a vector and returns nothing on success or an error message.
 * `plainItem` is the smallest item; `everyShape` adds the busy and uncommitted states, the largest
 * size, a note and a zero size. `storedWith` encodes two plain items and replaces or removes one
 * key of the second, so each fault is tested after a good item and the whole list is seen to fail.
 */
#include "disk/disk_item.h"

#include "common/json.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

DiskItem plainItem() {
  // The field order is id, kind, title, detail, paths, state, note, repository, bytes; here the
  // three optionals are unset.
  return {"scratch:rest", DiskItem::Kind::scratch, "All projects", "2 closed sessions",
          {"/tmp/claude-1000/a/s1", "/tmp/claude-1000/b/s2"}, DiskItem::State::removable(),
          std::nullopt, std::nullopt, std::nullopt};
}

std::vector<DiskItem> everyShape() {
  DiskItem worktree{"/home/u/repo/.claude/worktrees/agent-1", DiskItem::Kind::worktree, "agent-1",
                    "repo · main · 3 days", {"/home/u/repo/.claude/worktrees/agent-1"},
                    DiskItem::State::busy("In use by a session \"x\" \\ ü"), std::nullopt, "/home/u/repo", 4096};
  DiskItem dirty = worktree;
  dirty.id += "-dirty";
  dirty.state = DiskItem::State::uncommitted();
  // The largest 64-bit size must come back exactly, with no rounding through floating point.
  dirty.bytes = std::numeric_limits<std::uint64_t>::max();
  DiskItem cache{"cache:npm", DiskItem::Kind::cache, "npm", "~/.npm", {"/home/u/.npm"},
                 DiskItem::State::removable(), "Downloads again when needed.", std::nullopt, 0};
  return {plainItem(), worktree, dirty, cache};
}

// A stored list of a good item and then one with a key replaced (or removed, for a discarded
// value); with `alone`, only the second.
std::string storedWith(const std::string& key, const json::Value& value, bool alone = false) {
  json::Value array = encodeDiskItems({plainItem(), plainItem()}).value();
  // A discarded value means the key is removed rather than set.
  if (value.is_discarded()) array[1].erase(key);
  else array[1][key] = value;
  // With `alone`, the first element is erased and only the changed item remains.
  if (alone) array.erase(0);
  return json::dump(array);
}

}  // namespace

TEST(DiskItems, ItemWithoutOptionalsHasExactlySixKeys) {
  std::string text = encodeDiskItemsText({plainItem()}).value();
  // Keys appear in sorted order, kind is written as the integer 1, and state is an object keyed by
  // its case. Unset optionals are left out rather than written as null.
  EXPECT_EQ(text,
            R"([{"detail":"2 closed sessions","id":"scratch:rest","kind":1,)"
            R"("paths":["/tmp/claude-1000/a/s1","/tmp/claude-1000/b/s2"],)"
            R"("state":{"removable":{}},"title":"All projects"}])");
}

TEST(DiskItems, StatesAndExactSizesAreWrittenAsStored) {
  json::Value array = encodeDiskItems(everyShape()).value();
  // The busy reason is stored under the key "_0".
  EXPECT_EQ(json::dump(array[1]["state"]), R"({"busy":{"_0":"In use by a session \"x\" \\ ü"}})");
  EXPECT_EQ(json::dump(array[2]["state"]), R"({"uncommitted":{}})");
  // The exact digits are searched for in the text, which proves no precision was lost.
  EXPECT_NE(json::dump(array[2]).find(R"("bytes":18446744073709551615)"), std::string::npos);
  EXPECT_EQ(array[3]["note"], "Downloads again when needed.");
  EXPECT_FALSE(array[3].contains("repository"));
  // A zero size is written, not dropped.
  EXPECT_EQ(array[3]["bytes"], 0);
}

TEST(DiskItems, RoundTripGivesAnEqualList) {
  std::vector<DiskItem> items = everyShape();
  std::vector<DiskItem> decoded;
  ASSERT_EQ(decodeDiskItemsText(encodeDiskItemsText(items).value(), decoded), std::nullopt);
  EXPECT_EQ(decoded, items);
  // Decoding into a vector that already holds items replaces them, so "[]" leaves it empty.
  ASSERT_EQ(decodeDiskItemsText("[]", decoded), std::nullopt);
  EXPECT_TRUE(decoded.empty());
}

TEST(DiskItems, ATextThatIsNotUtf8CannotBeEncoded) {
  // Three different byte sequences that are not valid UTF-8.
  const std::string latin1 = "caf\xE9", surrogate = "\xED\xA0\x80", overlong = "\xC0\xAF";
  // Seven copies of the worktree item, each of which gets one field spoiled below.
  std::vector<DiskItem> rows(7, everyShape()[1]);
  rows[0].id = latin1;
  rows[1].title = surrogate;
  rows[2].detail = overlong;
  rows[3].paths.push_back("/home/u/" + latin1);
  rows[4].state.reason = latin1;
  rows[5].note = latin1;
  rows[6].repository = "/home/u/" + latin1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // One bad item makes the whole encoding fail, even after a good one.
    EXPECT_FALSE(encodeDiskItems({plainItem(), rows[i]}).has_value()) << "row " << i;
    EXPECT_FALSE(encodeDiskItemsText({rows[i]}).has_value()) << "row " << i;
  }
}

TEST(DiskItems, NullOptionalsAndUnknownKeysDecode) {
  std::vector<DiskItem> decoded;
  // Null optionals, unknown keys and extra keys inside the state's case are all accepted; kind 2
  // decodes as cache.
  std::string text = R"([{"id":"a","kind":2,"title":"t","detail":"d","paths":[],"note":null,)"
                     R"("repository":null,"bytes":null,"extra":[1],)"
                     R"("state":{"uncommitted":{"x":1},"other":5}}])";
  ASSERT_EQ(decodeDiskItemsText(text, decoded), std::nullopt);
  ASSERT_EQ(decoded.size(), 1u);
  EXPECT_EQ(decoded[0].state, DiskItem::State::uncommitted());
  EXPECT_EQ(decoded[0].kind, DiskItem::Kind::cache);
  EXPECT_FALSE(decoded[0].note || decoded[0].repository || decoded[0].bytes);
}

TEST(DiskItems, WrongNumberOfStateKeysFailsWithItsDescription) {
  // State must have exactly one known key: two keys, none, or one unknown key all give this
  // message.
  for (const char* state : {R"({"removable":{},"busy":{"_0":"x"}})", "{}", R"({"other":{}})"}) {
    std::vector<DiskItem> decoded;
    EXPECT_EQ(decodeDiskItemsText(storedWith("state", json::parse(state).value(), true), decoded),
              "Invalid number of keys found, expected one.")
        << state;
  }
}

TEST(DiskItems, AnyFaultFailsTheWholeList) {
  const json::Value gone = json::Value::value_t::discarded;
  // Kind and bytes must be JSON integers in range, so floats, strings, negatives and kind 3 fail.
  // Required keys may be neither missing nor of the wrong type.
  const std::pair<std::string, json::Value> faults[] = {
      {"kind", 3}, {"kind", -1}, {"kind", std::numeric_limits<std::uint64_t>::max()}, {"kind", 1.0},
      {"kind", "1"}, {"id", gone}, {"id", nullptr}, {"id", 7}, {"title", gone}, {"detail", false},
      {"paths", gone}, {"paths", "/a"}, {"paths", json::Value::array({"/a", 1})}, {"state", gone},
      {"state", "removable"}, {"state", json::parse(R"({"removable":[]})").value()},
      {"state", json::parse(R"({"removable":null})").value()},
      {"state", json::parse(R"({"busy":{}})").value()}, {"state", json::parse(R"({"busy":{"_0":1}})").value()},
      {"note", 1}, {"repository", json::Value::array()}, {"bytes", -1}, {"bytes", 1.5}, {"bytes", "12"},
  };
  std::vector<DiskItem> control;
  // The same builder with a valid replacement decodes, so each failure below comes from its fault
  // and not from `storedWith`.
  ASSERT_EQ(decodeDiskItemsText(storedWith("id", "other"), control), std::nullopt);
  EXPECT_EQ(control.at(1).id, "other");
  for (const auto& [key, value] : faults) {
    // The failing item comes after a good one, and nothing of the list survives.
    std::string text = storedWith(key, value);
    // `decoded` starts with one item, and it must be unchanged after a failed decode.
    std::vector<DiskItem> decoded = {plainItem()};
    EXPECT_NE(decodeDiskItemsText(text, decoded), std::nullopt) << text;
    EXPECT_EQ(decoded, std::vector<DiskItem>{plainItem()}) << "list was changed by " << text;
  }
}

TEST(DiskItems, TopLevelMustBeAnArrayOfObjects) {
  // Anything other than an array of objects is refused, including empty text and text that is not
  // JSON.
  for (const char* text : {"{}", "null", "[1]", "[[]]", "not json", ""}) {
    std::vector<DiskItem> decoded;
    EXPECT_NE(decodeDiskItemsText(text, decoded), std::nullopt) << text;
  }
}

TEST(DiskItems, LargestSizeDecodesExactly) {
  std::vector<DiskItem> decoded;
  ASSERT_EQ(decodeDiskItemsText(storedWith("bytes", std::numeric_limits<std::uint64_t>::max(), true), decoded),
            std::nullopt);
  EXPECT_EQ(decoded.at(0).bytes, std::numeric_limits<std::uint64_t>::max());
}

TEST(DiskItems, EqualityCoversOptionalsAndReasons) {
  DiskItem sized = plainItem();
  sized.bytes = 0;
  // A size of 0 differs from an unset size.
  EXPECT_NE(sized, plainItem());
  EXPECT_NE(DiskItem::State::busy("a"), DiskItem::State::busy("b"));
  EXPECT_EQ(DiskItem::State::busy("a"), DiskItem::State::busy("a"));
  EXPECT_NE(DiskItem::State::removable(), DiskItem::State::uncommitted());
  DiskItem reordered = plainItem();
  std::swap(reordered.paths[0], reordered.paths[1]);
  // Equality depends on the order of `paths`.
  EXPECT_NE(reordered, plainItem());
  // A `std::hash` specialization exists, and equal items hash alike.
  EXPECT_EQ(std::hash<DiskItem>{}(plainItem()), std::hash<DiskItem>{}(plainItem()));
}
