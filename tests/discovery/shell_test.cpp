#include "discovery/shell.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <sys/stat.h>

extern char** environ;

namespace {

const std::string kSh = "/bin/sh";

std::optional<std::string> failureOf(const std::string& script) { return Shell::failure(kSh, {"-c", script}); }

// What `env` prints for an environment: every entry followed by a line break.
std::string ourEnvironment() {
  std::string text;
  for (char** entry = environ; *entry; ++entry) text += std::string(*entry) + "\n";
  return text;
}

}  // namespace

TEST(ShellRun, EmptyEnvironmentIsInheritedUnchanged) {
  ::setenv("TAVLIN_SHELL_PROBE", "ours", 1);
  EXPECT_EQ(Shell::run("/usr/bin/env", {}), ourEnvironment());
  ::unsetenv("TAVLIN_SHELL_PROBE");
}

TEST(ShellRun, GivenEntriesWinAndAreAdded) {
  ::setenv("TAVLIN_SHELL_PROBE", "ours", 1);
  const std::string script = "printf '%s|%s|%s' \"$TAVLIN_SHELL_PROBE\" \"$TAVLIN_SHELL_ADDED\" \"$PATH\"";
  EXPECT_EQ(Shell::run(kSh, {"-c", script}, {{"TAVLIN_SHELL_PROBE", "given"}, {"TAVLIN_SHELL_ADDED", "new"}}),
            "given|new|" + std::string(std::getenv("PATH")));
  // The key appears once, with the given value only.
  const std::string listed = Shell::run("/usr/bin/env", {}, {{"TAVLIN_SHELL_PROBE", "given"}});
  EXPECT_NE(listed.find("TAVLIN_SHELL_PROBE=given\n"), std::string::npos);
  EXPECT_EQ(listed.find("TAVLIN_SHELL_PROBE=ours"), std::string::npos);
  ::unsetenv("TAVLIN_SHELL_PROBE");
}

TEST(ShellRun, ReturnsOutputWhateverTheExitStatus) {
  EXPECT_EQ(Shell::run(kSh, {"-c", "echo out; echo err >&2; exit 2"}), "out\n");
  EXPECT_EQ(Shell::run(kSh, {"-c", "echo partial; kill -KILL $$"}), "partial\n");
  // Arguments reach the program unchanged: no shell in between.
  EXPECT_EQ(Shell::run("/usr/bin/printf", {"%s", "a b;$HOME 'c'"}), "a b;$HOME 'c'");
}

TEST(ShellRun, RepairsInvalidUtf8) {
  EXPECT_EQ(Shell::run("/usr/bin/printf", {"caf\xC3\xA9 \\377 ok"}), "caf\xC3\xA9 \xEF\xBF\xBD ok");
}

TEST(ShellRun, ProgramThatCannotStartGivesNothing) {
  EXPECT_EQ(Shell::run("/nonexistent/tavlin-tool", {}), "");
  EXPECT_EQ(Shell::run("sh", {"-c", "echo relative"}), "");
}

TEST(ShellFailure, ExitStatusDecides) {
  struct Case {
    std::string script;
    std::optional<std::string> expected;
  };
  const Case cases[] = {
      {"exit 0", std::nullopt},
      {"echo warning >&2; exit 0", std::nullopt},
      {"exit 1", "sh failed"},
      {"printf '\\n\\n  \\n\\t' >&2; exit 1", "sh failed"},
      {"echo out; exit 1", "sh failed"},  // standard output is not the reason
      {"printf '\\n  fatal: not a git repository\\n\\n' >&2; exit 128", "fatal: not a git repository"},
      {"printf 'bad \\377 byte\\n' >&2; exit 2", "bad \xEF\xBF\xBD byte"},
      // Ended by a signal: a failure, never a success.
      {"kill -KILL $$", "sh failed"},
      {"echo dying >&2; kill -TERM $$", "dying"},
  };
  for (const Case& c : cases) EXPECT_EQ(failureOf(c.script), c.expected) << c.script;
}

TEST(ShellFailure, NamesTheProgramByItsLastPathComponent) {
  TempFolder folder;
  const std::string tool = folder / "my-tool";
  writeFile(tool, "#!/bin/sh\nexit 4\n");
  ::chmod(tool.c_str(), 0755);
  EXPECT_EQ(Shell::failure(tool, {}), "my-tool failed");
}

TEST(ShellFailure, ProgramThatCannotStartGivesAReadableReason) {
  EXPECT_EQ(Shell::failure("/nonexistent/git", {"status"}), "/nonexistent/git: No such file or directory");
  EXPECT_EQ(Shell::failure("git", {"status"}), "\"git\" is not an absolute path");
}

// A child that floods its piped stream would grow our memory without end; past the output limit
// the run counts as failed.
TEST(Shell, AFloodingChildGivesNoAnswer) {
  EXPECT_EQ(Shell::run("/usr/bin/yes", {}), "");
  EXPECT_EQ(failureOf("yes >&2"), "sh failed");
}
