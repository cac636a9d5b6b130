/*
 * Checks that withTilde shortens a path only when it starts with the whole home folder, and that
 * parentFolder returns the text before the last slash.
 */
#include "common/path_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct TildeCase {
  std::string path, home, shown;
};

}  // namespace

// A match must end at a slash or at the end of the path, so "/home/meg" is kept. An empty home, or
// a home of "/", changes nothing.
TEST(WithTilde, ReplacesOnlyTheWholeHomeFolder) {
  const TildeCase cases[] = {
      {"/home/me", "/home/me", "~"},
      {"/home/me/", "/home/me", "~/"},
      {"/home/me/src/x", "/home/me", "~/src/x"},
      {"/home/meg", "/home/me", "/home/meg"},           // a neighbour that shares the prefix
      {"/home/meg/src", "/home/me", "/home/meg/src"},
      {"/home", "/home/me", "/home"},
      {"/srv/home/me/x", "/home/me", "/srv/home/me/x"},  // only at the start
      {"/home/me/x", "", "/home/me/x"},                  // home unknown
      {"/etc", "/", "/etc"},                             // a root home hides nothing
      {"", "/home/me", ""},
  };
  for (const TildeCase& c : cases) EXPECT_EQ(withTilde(c.path, c.home), c.shown) << c.path << " under " << c.home;
}

// A path with no slash gives ".", and a file directly under the root gives "/".
TEST(ParentFolder, TextBeforeTheLastSlash) {
  const std::pair<std::string, std::string> rows[] = {
      {"/home/me/.config/tavlin/defaults.json", "/home/me/.config/tavlin"},
      {"/defaults.json", "/"},
      {"defaults.json", "."},
      {"a/b", "a"},
  };
  for (const auto& [path, parent] : rows) EXPECT_EQ(parentFolder(path), parent) << path;
}
