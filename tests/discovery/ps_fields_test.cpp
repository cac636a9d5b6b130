// Readers of ps output and of the marks in environment text and task output paths.
#include "common/text.h"
#include "discovery/environment_markers.h"
#include "discovery/output.h"
#include "discovery/scan_tables.h"
#include "discovery/scanner.h"
#include "platform/user.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

// Reads a whole file from the folder named by the TAVLIN_TEST_DATA macro. A file that does not
// open yields an empty string, not an error, so the counts checked below then fail.
std::string readData(const std::string& name) {
  std::ifstream file(std::string(TAVLIN_TEST_DATA) + "/" + name);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

using Fields = std::optional<std::vector<std::string>>;

// fields splits on runs of blanks into exactly n fields. The last field takes the rest of the line
// with its inner spaces kept and its edge blanks trimmed, Unicode blanks such as U+00A0 and U+3000
// included. Too few fields give nullopt: "12 1 7   " with n = 4 has no fourth field, since
// trailing blanks make none.
TEST(PsFields, SplitsIntoExactlyNFields) {
  struct Case {
    std::string line;
    std::size_t n;
    Fields expected;
  };
  const Case cases[] = {
      {"  12   1   12 /Applications/My App.app/Contents/MacOS/My App  ", 4,
       std::vector<std::string>{"12", "1", "12", "/Applications/My App.app/Contents/MacOS/My App"}},
      {"12\t\t1  \t 7 node", 4, std::vector<std::string>{"12", "1", "7", "node"}},
      {"12 1 7", 4, std::nullopt},
      {"12 1 7   ", 4, std::nullopt},
      {"   ", 1, std::nullopt},
      {" only one ", 1, std::vector<std::string>{"only one"}},
      {"5 \u00A0tail\u3000", 2, std::vector<std::string>{"5", "tail"}},
      {"", 2, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(Scanner::fields(c.line, c.n), c.expected) << c.line;
}

// Reads ps etime as [days-]hh:mm:ss, for example "1-02:03:04" = 86400 + 7200 + 180 + 4. A part
// that is not a number counts as zero: "x-01:zz:05" = 3600 + 5. In "1:2:3:4" only the first three
// parts count, giving 3723. A day count too big for int64 reads as 0, while one that fits but
// overflows once turned into seconds saturates at the int64 maximum.
TEST(PsFields, ReadsElapsedTimes) {
  const std::pair<const char*, std::int64_t> cases[] = {
      {"1-02:03:04", 86400 + 2 * 3600 + 3 * 60 + 4},
      {"05:06", 306},
      {"42", 42},
      {"02:03:04", 7384},
      {"x-01:zz:05", 3605},
      {"::7", 7},
      {"", 0},
      {"1:2:3:4", 3723},
      {"99999999999999999999-00:00", 0},
      {"9223372036854775807-00:00:00", std::numeric_limits<std::int64_t>::max()},
  };
  for (const auto& [text, seconds] : cases) EXPECT_EQ(Scanner::seconds(text), seconds) << text;
}

// Accepts a decimal int32 with at most one leading sign. A leading space, a second sign, trailing
// junk, an empty string or an out-of-range value all give nullopt: 2147483648 fails, while
// -2147483648 is accepted.
TEST(PsFields, ReadsProcessIDs) {
  const std::pair<const char*, std::optional<std::int32_t>> cases[] = {
      {"42", 42}, {"+42", 42}, {"-7", -7}, {"2147483647", 2147483647}, {"2147483648", std::nullopt},
      {"-2147483648", -2147483648}, {"4x", std::nullopt}, {"", std::nullopt}, {"+", std::nullopt},
      {"+-1", std::nullopt}, {"++1", std::nullopt}, {" 1", std::nullopt},
  };
  for (const auto& [text, pid] : cases) EXPECT_EQ(Scanner::processID(text), pid) << text;
}

// A name counts only when the character before it cannot be part of a name: "MY_" and "X" hide it,
// while "-" and "=" do not. For the session, the first non-empty value wins. For the Claude pid,
// the first value that starts with digits wins, and only those digits are kept ("9x" gives "9"). A
// value ends at any blank, a tab included.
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
    EXPECT_EQ(claude ? std::optional<std::string>(*claude) : std::nullopt, c.claude) << c.environment;
  }
  // The marker must be exactly 1; "CLAUDECODE=0" does not count.
  EXPECT_TRUE(markers::hasClaudeCode("X=1 CLAUDECODE=1"));
  EXPECT_FALSE(markers::hasClaudeCode("CLAUDECODE=0"));
}

// A regular-expression engine overflows its stack on values like this one.
TEST(EnvironmentMarkers, LongValuesAreHarmless) {
  // Values of 200000 and 100000 characters are still found whole. processID then rejects the long
  // pid because it does not fit in int32.
  std::string environment = "CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=" + std::string(200000, 'a') +
                            " CLAUDE_PID=" + std::string(100000, '7');
  EXPECT_TRUE(markers::hasClaudeCode(environment));
  EXPECT_EQ(markers::sessionID(environment)->size(), 200000u);
  EXPECT_EQ(markers::claudePid(environment)->size(), 100000u);
  EXPECT_FALSE(Scanner::processID(*markers::claudePid(environment)));
}

// Each accepted path runs "/…/claude-<digits>/<non-empty folder>/<36-character id>/tasks/<one
// name>". The path must be absolute, "tasks" is case-sensitive, and a trailing " (deleted)" is
// kept as part of the name. In the id, the first eight characters must be hex digits followed by
// "-", yet 28 dashes after them are accepted.
TEST(OutputFiles, RecognisesTaskOutputPaths) {
  const std::string id = "0123abcd-aaaa-4bbb-8ccc-0123456789AB";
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

// Standard output (fd 1) is asked first and standard error (fd 2) only when fd 1 names no task
// file; empty paths on both give nullopt.
TEST(OutputFiles, StandardOutputBeforeStandardError) {
  const std::string first = "/tmp/claude-1/p/11111111-aaaa-4bbb-8ccc-0123456789ab/tasks/a";
  const std::string second = "/tmp/claude-1/p/22222222-aaaa-4bbb-8ccc-0123456789ab/tasks/b";
  auto both = [&](std::int32_t, int fd) { return fd == 1 ? first : second; };
  auto onlyErrors = [&](std::int32_t, int fd) { return fd == 2 ? second : std::string("/dev/pts/1"); };
  EXPECT_EQ(Output::session(7, both), "11111111-aaaa-4bbb-8ccc-0123456789ab");
  EXPECT_EQ(Output::session(7, onlyErrors), "22222222-aaaa-4bbb-8ccc-0123456789ab");
  EXPECT_EQ(Output::session(7, [](std::int32_t, int) { return std::string(); }), std::nullopt);
}

// Output captured from procps ps on Linux: the comm column is the kernel's task name, cut to 15
// bytes (here in the middle of a name with spaces), and kernel threads name themselves with "/".
TEST(PsListings, ReadCapturedOutput) {
  // The count returned is the number of rows read. The comm column is cut to 15 bytes, so "a
  // program with " is trimmed to "a program with", and the kernel thread appears as "R-rcu_gp".
  scanning::Tables tables;
  EXPECT_EQ(scanning::readProcessTable(readData("scan_ps_table.txt"), tables), 6u);
  EXPECT_EQ(tables.executablePaths.at(19177), "a program with");
  EXPECT_EQ(tables.executableNames.at(4), "R-rcu_gp");
  EXPECT_EQ(tables.parents.at(19178), 19176);
  EXPECT_EQ(tables.processGroups.at(19180), 19180);
  EXPECT_TRUE(tables.isClaude(19178));

  // This pass fills commandLines and ages; 19178's etime of 01:02:03 reads as 3723 seconds.
  EXPECT_EQ(scanning::readUserProcesses(readData("scan_ps_user.txt"), tables), 4u);
  EXPECT_EQ(tables.commandLines.at(19177), "h5cap/a program with spaces 301");
  EXPECT_EQ(tables.ages.at(19178), 3723);
  EXPECT_EQ(tables.ages.at(19180), 3 * 86400 + 4 * 3600 + 5 * 60 + 6);

  // 19179 is given a command line by hand before the environment pass, which then lists it in
  // hiddenPids rather than in found.
  tables.commandLines[19179] = "/bin/sleep 303";
  scanning::Attribution attribution;
  // A default-constructed Services gives the Claude check no services to call on.
  const Scanner::Services none;
  scanning::ClaudeCheck claudes(tables, none);
  scanning::readEnvironments(readData("scan_ps_environment.txt"), tables, 1, claudes, attribution);
  EXPECT_EQ(attribution.found, std::vector<std::int32_t>{19177});
  EXPECT_EQ(attribution.owners.at(19177).session, "aaaaaaaa-0000-4000-8000-00000000000a");
  EXPECT_EQ(attribution.hiddenPids, std::unordered_set<std::int32_t>{19179});
}

// The listings as this machine's ps prints them: our own row reads back exactly.
TEST(PsListings, ReadThisMachinesPs) {
  scanning::Tables tables;
  // comm is the kernel's task name cut to 15 bytes, which is why the name checked below is cut
  // with substr(0, 15).
  EXPECT_GT(scanning::readProcessTable(Shell::run("/bin/ps", {"-A", "-o", "pid=,ppid=,pgid=,comm="}), tables), 0u);
  std::string user = decimal(platform::userId());
  // "ww" keeps ps from cutting the command column to the terminal width.
  EXPECT_GT(scanning::readUserProcesses(
                Shell::run("/bin/ps", {"ww", "-U", user, "-o", "pid=,etime=,command="}), tables),
            0u);
  const std::int32_t self = platform::ownPid();
  EXPECT_EQ(tables.parents.at(self), getppid());
  EXPECT_EQ(tables.processGroups.at(self), getpgrp());
  EXPECT_EQ(tables.executableNames.at(self), std::string("discovery_tests").substr(0, 15));
  EXPECT_NE(tables.commandLines.at(self).find("discovery_tests"), std::string::npos);
}

}  // namespace
