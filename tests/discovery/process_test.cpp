/*
 * Tests for Proc as a value the scan produces. It covers the two display helpers, executable() and
 * shortCommand(), which are derived from path, command and wrapped. It also covers the identity of
 * a Proc: equality and std::hash must react to every field, including the fields of each Helper.
 * The display cases are table-driven, so each row is one input and its two expected outputs.
 */
#include "discovery/process.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Every Proc built here has the same pid, 42, so only path, command and wrapped vary between
// display cases; all other fields stay default-constructed.
Proc makeProc(std::string path, std::string command, std::optional<std::string> wrapped = std::nullopt) {
  Proc proc;
  proc.pid = 42;
  proc.path = std::move(path);
  proc.command = std::move(command);
  proc.wrapped = std::move(wrapped);
  return proc;
}

}  // namespace

TEST(ProcDisplay, ExecutableAndShortCommand) {
  struct Row {
    const char* path;
    const char* command;
    const char* executable;
    const char* shortCommand;
  };
  // A worked row: with path "/usr/local/bin/node", the command "/usr/local/bin/node server.js
  // --port 3000" gives executable "node", and shortCommand swaps the path for that name, keeping
  // the rest byte for byte. A command of only blanks comes back unchanged, while "   npm  run"
  // loses its leading blanks. Each \012 becomes one space, so two in a row give two spaces.
  const Row rows[] = {
      // The command starts with the path: the arguments follow it unchanged.
      {"/usr/local/bin/node", "/usr/local/bin/node server.js --port 3000", "node", "node server.js --port 3000"},
      {"/usr/local/bin/node", "/usr/local/bin/node", "node", "node"},
      {"/usr/local/bin/node", "/usr/local/bin/node  two  spaces", "node", "node  two  spaces"},
      // A longer word that merely starts with the path is not the path.
      {"/usr/local/bin/node", "/usr/local/bin/node2 x", "node2", "node2 x"},
      // No path, or a path the command does not start with: the first word.
      {"", "npm run dev", "npm", "npm run dev"},
      {"", "   npm  run", "npm", "npm  run"},
      {"", "npm ", "npm", "npm"},
      {"/usr/bin/python3", "python3 -m http.server", "python3", "python3 -m http.server"},
      {"", "/opt/tools/", "tools", "tools"},
      {"", "/", "/", "/"},
      {"", "?", "?", "?"},
      {"", "", "", ""},
      {"", "   ", "   ", "   "},
      // Only the exact name Python is lowered.
      {"/Library/Frameworks/Python", "/Library/Frameworks/Python app.py", "python", "python app.py"},
      {"/usr/bin/python3", "/usr/bin/python3 app.py", "python3", "python3 app.py"},
      {"", "Python3 x", "Python3", "Python3 x"},
      // ps shows a line feed inside an argument as \012.
      {"/bin/sh", "/bin/sh -c echo a\\012echo b", "sh", "sh -c echo a echo b"},
      {"", "sh -c a\\012\\012b", "sh", "sh -c a  b"},
  };
  for (const Row& row : rows) {
    Proc proc = makeProc(row.path, row.command);
    EXPECT_EQ(proc.executable(), row.executable) << row.path << " | " << row.command;
    EXPECT_EQ(proc.shortCommand(), row.shortCommand) << row.path << " | " << row.command;
  }
}

// Only the displayed form turns \012 into a space; the stored command keeps the escape exactly as
// given.
TEST(ProcDisplay, CommandKeepsEscapedLineFeed) {
  Proc proc = makeProc("", "sh -c a\\012b");
  EXPECT_EQ(proc.shortCommand(), "sh -c a b");
  EXPECT_EQ(proc.command, "sh -c a\\012b");
}

// When wrapped is set, shortCommand returns it verbatim, escapes and all, while executable still
// comes from path.
TEST(ProcDisplay, WrappedCommandIsShownUnchanged) {
  Proc proc = makeProc("/bin/zsh", "/bin/zsh -c eval 'npm run dev'", "npm run dev\\012x");
  EXPECT_EQ(proc.shortCommand(), "npm run dev\\012x");
  EXPECT_EQ(proc.executable(), "zsh");
}

// Each lambda changes exactly one field of base, and each change must break both equality and the
// hash. Setting wrapped to "" counts as a change from nullopt, as does a known startTicks from an
// unknown one. A field with no lambda here goes unchecked.
TEST(ProcIdentity, EqualityAndHashCoverEveryField) {
  const Proc base = [] {
    Proc proc = makeProc("/usr/bin/node", "/usr/bin/node a.js");
    proc.helpers = {{7, "helper", std::nullopt}};
    proc.ports = {"3000"};
    return proc;
  }();
  const std::function<void(Proc&)> changes[] = {
      [](Proc& p) { p.pid = 43; },
      [](Proc& p) { p.ppid = 1; },
      [](Proc& p) { p.age = 60; },
      [](Proc& p) { p.sessionID = "abc"; },
      [](Proc& p) { p.sessionAlive = true; },
      [](Proc& p) { p.command = "/usr/bin/node b.js"; },
      [](Proc& p) { p.cwd = "/w"; },
      [](Proc& p) { p.ports.push_back("3001"); },
      [](Proc& p) { p.memory = 1; },
      [](Proc& p) { p.path = "/bin/node"; },
      [](Proc& p) { p.helpers[0].command = "other"; },
      [](Proc& p) { p.helpers[0].pid = 8; },
      [](Proc& p) { p.group = 5; },
      [](Proc& p) { p.wrapped = ""; },
      [](Proc& p) { p.worktree = Worktree{"/r/.claude/worktrees/a", "a", std::nullopt, "/r", false}; },
      [](Proc& p) { p.startTicks = 40714; },
      [](Proc& p) { p.helpers[0].startTicks = 40714; },
  };
  const std::hash<Proc> hash;
  EXPECT_EQ(hash(base), hash(Proc(base)));
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    Proc changed = base;
    changes[i](changed);
    EXPECT_NE(changed, base) << "change " << i;
    EXPECT_NE(hash(changed), hash(base)) << "change " << i;
  }
}

// Memory is part of the value, so two Procs with the same pid differ when their memory does.
TEST(ProcIdentity, SamePidDifferentMemoryAreDifferentValues) {
  Proc a = makeProc("", "sleep 1"), b = a;
  b.memory = 4096;
  EXPECT_EQ(a.pid, b.pid);
  EXPECT_NE(a, b);
}

// A Helper's hash follows pid, command and startTicks, and a known start time hashes apart from
// nullopt.
TEST(ProcIdentity, HelperHashFollowsItsFields) {
  const std::hash<Proc::Helper> hash;
  const Proc::Helper base{1, "a", 7};
  EXPECT_EQ(hash(base), hash({1, "a", 7}));
  EXPECT_NE(hash(base), hash({2, "a", 7}));
  EXPECT_NE(hash(base), hash({1, "b", 7}));
  EXPECT_NE(hash(base), hash({1, "a", 8}));
  EXPECT_NE(hash(base), hash({1, "a", std::nullopt}));
}
