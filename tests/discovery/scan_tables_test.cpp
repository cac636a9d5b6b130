// The process table as the scan reads it, and the marks in environment text and task output paths.
#include "common/text.h"
#include "discovery/command_watch.h"
#include "discovery/environment_markers.h"
#include "discovery/output.h"
#include "discovery/scan_tables.h"
#include "discovery/scanner.h"
#include "discovery/system_scan.h"
#include "platform/user.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

// Builds a minimal row whose parent is 1 and whose group is its own pid.
platform::ProcessRow row(std::int32_t pid, std::string name, std::optional<std::string> arguments = {},
                         char state = 'S') {
  platform::ProcessRow row;
  row.pid = pid;
  row.parent = 1;
  row.group = pid;
  row.name = std::move(name);
  row.state = state;
  // A row counts as the user's exactly when it was given a command line. Rows built without
  // arguments therefore stand for other users' processes, as kthreadd does below.
  row.users = arguments.has_value();
  row.commandLine = std::move(arguments);
  return row;
}

// As procps shows them: arguments joined by spaces, the task name in brackets when there are none.
TEST(ScanTables, CommandsAndNamesAsListingsShowThem) {
  using namespace std::string_literals;
  const std::pair<platform::ProcessRow, std::string> cases[] = {
      {row(1, "node", "node\0server.js\0--port\0" "3000\0"s), "node server.js --port 3000"},
      {row(2, "sh", "sh\0-c\0echo a\nb\0\0\0"s), "sh -c echo a b"},
      {row(3, "python3", " python3\0 spaced \0"s), "python3  spaced"},
      {row(4, "kworker/0:1", ""s), "[kworker/0:1]"},
      {row(5, "node", ""s, 'Z'), "[node] <defunct>"},
      {row(6, "sleep", "\0\0"s), "?"},
      {row(7, "tab\tname", "a\x01" "b\x7f\0"s), "a?b?"},
  };
  // Per the cases, arguments join with single spaces and the whole is trimmed. A newline becomes a
  // space and other control bytes become '?'. An empty line gives the bracketed name, with
  // <defunct> for state Z. Arguments that are all empty give '?'.
  for (const auto& [process, command] : cases) EXPECT_EQ(scanning::shownCommand(process), command) << process.pid;
  // Names get the same control-byte replacement.
  EXPECT_EQ(scanning::shownName(row(7, "tab\tname")), "tab?name");
  // Parentheses inside a name pass through unchanged.
  EXPECT_EQ(scanning::shownName(row(8, "a (x) ) b")), "a (x) ) b");
}

TEST(ScanTables, TablesFromOnePass) {
  using namespace std::string_literals;
  platform::ProcessTable table;
  // By the comments' arithmetic, 100 ticks at 100 a second is 1 s after start, and 1000.5 - 1 =
  // 999.5 s, truncated to 999 in ages. A start of 100050 ticks reaches 1000.5 and gives 0.
  table.clock = {1000.5, 1'709'542'800, 100};
  table.rows = {row(2, "kthreadd"), row(40, "claude", "claude\0"s), row(41, "claude", ""s, 'Z'),
                row(42, "a program with", "/opt/a program with spaces\0"s)};
  table.rows[1].startTicks = 100;     // 999.5 s ago
  table.rows[3].startTicks = 100050;  // just now: 0 s
  table.rows[3].parent = 40;
  table.rows[3].group = 40;
  // One call turns the single table read into pid-keyed maps for names, parents, groups, command
  // lines and ages.
  const scanning::Tables tables = scanning::tablesFrom(table);
  EXPECT_EQ(tables.executableNames.at(42), "a program with");
  EXPECT_EQ(tables.parents.at(42), 40);
  EXPECT_EQ(tables.processGroups.at(42), 40);
  EXPECT_EQ(tables.commandLines.at(42), "/opt/a program with spaces");
  EXPECT_EQ(tables.ages.at(40), 999);
  EXPECT_EQ(tables.ages.at(42), 0);
  EXPECT_FALSE(tables.commandLines.contains(2));  // not the user's
  // Names are kept for every row; command lines only for the user's rows.
  EXPECT_TRUE(tables.executableNames.contains(2));
  EXPECT_TRUE(tables.isClaude(40));
  EXPECT_TRUE(tables.namedClaude(41));
  // namedClaude looks only at the name, while isClaude also excludes a zombie.
  EXPECT_FALSE(tables.isClaude(41));  // a zombie
  // 42's parent is 40, a live claude.
  EXPECT_TRUE(tables.hasClaudeAncestor(42));
}

// The environment as the kernel gives it: entries ended by NUL, the last perhaps cut short.
TEST(ScanTables, MarksOfAnEnvironment) {
  using namespace std::string_literals;
  const std::string id = "aaaaaaaa-0000-4000-8000-00000000000a";
  // Entries are NUL-separated, as the kernel supplies them. The first argument is the pid the
  // marks are recorded for.
  const scanning::Marks marks = scanning::marksOf(7, "A=1\0CLAUDECODE=1\0CLAUDE_CODE_SESSION_ID="s + id +
                                                           "\0CLAUDE_PID=42\0"s);
  EXPECT_FALSE(marks.hidden);
  EXPECT_TRUE(marks.claudeCode);
  EXPECT_EQ(marks.session, id);
  EXPECT_EQ(marks.claudePid, 42);

  // The session key ends the text with no value, as when the environment is cut short, so no
  // session is found. The pid is too large for 32 bits.
  const scanning::Marks cut = scanning::marksOf(7, "CLAUDECODE=1\0CLAUDE_PID=99999999999\0CLAUDE_CODE_SESSION_ID="s);
  EXPECT_TRUE(cut.claudeCode);
  EXPECT_EQ(cut.session, std::nullopt);
  EXPECT_EQ(cut.claudePid, std::nullopt);  // no 32-bit pid
  // The marker must be a whole key with the value 1. A 0, or the name inside a longer key, does
  // not count.
  EXPECT_FALSE(scanning::marksOf(7, "CLAUDECODE=0\0MY_CLAUDECODE\0"s).claudeCode);
  // Text with no entry of any content, including only NULs or whitespace, is treated as hidden
  // rather than as unmarked.
  for (const std::string& hidden : {""s, "\0\0"s, " \n"s}) EXPECT_TRUE(scanning::marksOf(7, hidden).hidden);
}

// Our own row, from this machine's table.
TEST(ScanTables, ReadThisMachinesTable) {
  // Real services on this machine; the test depends on the local process table being readable.
  CommandWatch watch(CommandWatch::system(nullptr, false));
  const SystemScan system(watch);
  const Scanner::Services& services = system.services();
  auto reading = scanning::readTable(services);
  ASSERT_EQ(reading.failure, std::nullopt);
  const std::int32_t self = platform::ownPid();
  EXPECT_EQ(reading.tables.commandLines.at(self), "");  // read only for what was attributed
  scanning::Attribution attribution;
  // Once our pid is attributed, readCommandLines fills its entry in the same tables that readTable
  // returned.
  attribution.attribute(self, {"no-session", false});
  scanning::readCommandLines(services, reading.tables, attribution);
  EXPECT_EQ(reading.tables.parents.at(self), getppid());
  EXPECT_EQ(reading.tables.processGroups.at(self), getpgrp());
  // The kernel's task name holds at most 15 characters, so the expected name is cut the same way.
  EXPECT_EQ(reading.tables.executableNames.at(self), std::string("discovery_tests").substr(0, 15));
  EXPECT_NE(reading.tables.commandLines.at(self).find("discovery_tests"), std::string::npos);
  for (const scanning::Marks& marks : reading.marks) EXPECT_NE(marks.pid, self);  // never our own
}

TEST(ScanTables, ReadsProcessIDs) {
  // Parsing is strict. There may be one leading '+' or '-', with no whitespace and no trailing
  // text, and the value must fit 32 bits: 2147483648 fails while -2147483648 passes.
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"42", 42}, {"+42", 42}, {"-7", -7}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
      {"-2147483648", -2147483648}, {"4x", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},
      {"+-1", std::nullopt}, {"++1", std::nullopt}, {" 1", std::nullopt},
  };
  for (const auto& [text, pid] : cases) EXPECT_EQ(Scanner::processID(text), pid) << text;
}

// Here the environment is space-separated text.
TEST(EnvironmentMarkers, FindsTheSessionAndTheClaudePid) {
  struct Case {
    std::string environment;
    std::optional<std::string> session;
    std::optional<std::string> claude;
  };
  const Case cases[] = {
      {"A=1 CLAUDE_CODE_SESSION_ID=abc-1 CLAUDE_PID=42 B=2", "abc-1", "42"},
      {"CLAUDE_CODE_SESSION_ID=first CLAUDE_CODE_SESSION_ID=second", "first", std::nullopt},
      {"MY_CLAUDE_CODE_SESSION_ID=x XCLAUDE_PID=1 CLAUDE_PID=7", std::nullopt, "7"},
      {"-CLAUDE_CODE_SESSION_ID=ok =CLAUDE_PID=9x", "ok", "9"},
      {"CLAUDE_CODE_SESSION_ID= CLAUDE_CODE_SESSION_ID=late CLAUDE_PID=abc CLAUDE_PID=12", "late", "12"},
      {"CLAUDE_CODE_SESSION_ID=tab\tend", "tab", std::nullopt},
      {"", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(markers::sessionID(c.environment), c.session) << c.environment;
    auto claude = markers::claudePid(c.environment);
    // claudePid's result is compared as a string, so the digits it found are checked exactly.
    EXPECT_EQ(claude ? std::optional<std::string>(*claude) : std::nullopt, c.claude) << c.environment;
  }
  EXPECT_TRUE(markers::hasClaudeCode("X=1 CLAUDECODE=1"));
  EXPECT_FALSE(markers::hasClaudeCode("CLAUDECODE=0"));
}

// A regular-expression engine overflows its stack on values like this one.
TEST(EnvironmentMarkers, LongValuesAreHarmless) {
  // Values hundreds of thousands of characters long must be scanned without deep recursion.
  std::string environment = "CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=" + std::string(200000, 'a') +
                            " CLAUDE_PID=" + std::string(100000, '7');
  EXPECT_TRUE(markers::hasClaudeCode(environment));
  EXPECT_EQ(markers::sessionID(environment)->size(), 200000u);
  EXPECT_EQ(markers::claudePid(environment)->size(), 100000u);
  // A 100000-digit pid is found by markers but does not fit 32 bits, so processID yields nothing.
  EXPECT_FALSE(Scanner::processID(*markers::claudePid(environment)));
}

TEST(OutputFiles, RecognisesTaskOutputPaths) {
  const std::string id = "0123abcd-aaaa-4bbb-8ccc-0123456789AB";
  // A path matches only when it has a whole "claude-" component followed by digits, a non-empty
  // project folder, a 36-character id with hyphens at the ninth, fourteenth, nineteenth and
  // twenty-fourth places, a lowercase tasks folder and a non-empty file directly inside it. The
  // all-hyphen case shows the id's other places are not all required to be hex digits. A "
  // (deleted)" suffix still matches.
  const std::pair<std::string, std::optional<std::string>> cases[] = {
      {"/tmp/claude-501/-home-dev-shop/" + id + "/tasks/b7.output", id},
      {"/private/tmp/claude-0/p/" + id + "/tasks/x (deleted)", id},
      {"/tmp/claude-501/-home-dev-shop/" + id + "/tasks/", std::nullopt},
      {"/tmp/claude-501/-home-dev-shop/" + id + "/tasks/sub/b7.output", std::nullopt},
      {"/tmp/claude-/p/" + id + "/tasks/b7", std::nullopt},
      {"/tmp/claude-5x/p/" + id + "/tasks/b7", std::nullopt},
      {"/tmp/xclaude-5/p/" + id + "/tasks/b7", std::nullopt},
      {"claude-5/p/" + id + "/tasks/b7", std::nullopt},
      {"/tmp/claude-5//" + id + "/tasks/b7", std::nullopt},
      {"/tmp/claude-5/p/0123abcd-aaaa-4bbb-8ccc-0123456789A/tasks/b7", std::nullopt},
      {"/tmp/claude-5/p/0123abcdXaaaa-4bbb-8ccc-0123456789AB/tasks/b7", std::nullopt},
      {"/tmp/claude-5/p/0123abc--aaaa-4bbb-8ccc-0123456789AB/tasks/b7", std::nullopt},
      {"/tmp/claude-5/p/0123abcd" + std::string(28, '-') + "/tasks/b7", "0123abcd" + std::string(28, '-')},
      {"/tmp/claude-5/p/" + id + "/Tasks/b7", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& [path, session] : cases) EXPECT_EQ(Output::sessionInPath(path), session) << path;
}

TEST(OutputFiles, StandardOutputBeforeStandardError) {
  const std::string first = "/tmp/claude-1/p/11111111-aaaa-4bbb-8ccc-0123456789ab/tasks/a";
  const std::string second = "/tmp/claude-1/p/22222222-aaaa-4bbb-8ccc-0123456789ab/tasks/b";
  // The lambdas stand in for reading where descriptor fd of the pid points.
  auto both = [&](std::int32_t, int fd) { return fd == 1 ? first : second; };
  auto onlyErrors = [&](std::int32_t, int fd) { return fd == 2 ? second : std::string("/dev/pts/1"); };
  // Descriptor 1 is asked first, and its match wins.
  EXPECT_EQ(Output::session(7, both), "11111111-aaaa-4bbb-8ccc-0123456789ab");
  // When descriptor 1 leads to no task output, descriptor 2 is tried.
  EXPECT_EQ(Output::session(7, onlyErrors), "22222222-aaaa-4bbb-8ccc-0123456789ab");
  // Empty targets on both descriptors give no session.
  EXPECT_EQ(Output::session(7, [](std::int32_t, int) { return std::string(); }), std::nullopt);
}

}  // namespace
