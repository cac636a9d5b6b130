// The real binary's process words as a throwaway user, on a fake session whose children carry its
// marks, one of them deaf to SIGTERM. Only processes the test started are ever named to the binary.
#include "cli_fixture.h"
#include "platform/proc_fs.h"
#include "support/file_checks.h"

#include <csignal>
#include <fstream>
#include <iterator>

namespace {

using namespace std::chrono_literals;

bool startsWith(const std::string& text, const std::string& prefix) { return text.starts_with(prefix); }
bool endsWith(const std::string& text, const std::string& suffix) { return text.ends_with(suffix); }

// The index of the line that starts with prefix, -1 when none does.
int lineStarting(const std::vector<std::string>& all, const std::string& prefix) {
  for (std::size_t i = 0; i < all.size(); ++i)
    if (all[i].starts_with(prefix)) return static_cast<int>(i);
  return -1;
}

// The process lines of the given pids follow the line at index after, in some order.
void expectProcessLines(const std::vector<std::string>& all, int after, const std::vector<const UserProcess*>& procs,
                        const std::vector<std::string>& commands) {
  for (std::size_t i = 0; i < procs.size(); ++i) {
    const int at = lineStarting(all, "    " + std::to_string(procs[i]->pid()) + "\t");
    ASSERT_GT(at, after) << commands[i];
    EXPECT_TRUE(endsWith(all[at], "\t\t" + commands[i])) << all[at];
  }
}

TEST_F(CliE2E, ListShowsTheOpenSessionThenItsLeftovers) {
  UserProcess& claude = startClaude();
  UserProcess& first = startChild(claude, {"/bin/sleep", "601"});
  UserProcess& second = startChild(claude, {"/bin/sleep", "602"});

  ThrowawayUser::Finished open = tavlin({"--list"});
  EXPECT_EQ(open.status, 0);
  EXPECT_EQ(open.errors, "");
  std::vector<std::string> all = lines(open.output);
  ASSERT_GE(all.size(), 6u) << open.output;
  EXPECT_EQ(all[0], "orphans: 0, \u2013");
  EXPECT_EQ(all[1], "live: 2");
  EXPECT_TRUE(all[2].find(" \u00b7 c11e2e00 \u00b7 ") != std::string::npos) << all[2];
  expectProcessLines(all, 2, {&first, &second}, {"sleep 601", "sleep 602"});
  const int sessions = lineStarting(all, "sessions: ");
  ASSERT_GE(sessions, 0);
  EXPECT_EQ(all[sessions], "sessions: 1");
  ASSERT_EQ(static_cast<int>(all.size()), sessions + 2) << open.output;
  EXPECT_TRUE(startsWith(all[sessions + 1], "  " + std::to_string(claude.pid()) + "\tidle ?\topen "))
      << all[sessions + 1];
  EXPECT_TRUE(all[sessions + 1].find("\t0 bg\t") != std::string::npos) << all[sessions + 1];

  claude.end();  // as after SIGKILL: the record stays behind
  ThrowawayUser::Finished left = tavlin({"--list"});
  EXPECT_EQ(left.status, 0);
  all = lines(left.output);
  ASSERT_GE(all.size(), 6u) << left.output;
  EXPECT_TRUE(startsWith(all[0], "orphans: 2, ")) << all[0];
  EXPECT_TRUE(all[1].find(" \u00b7 c11e2e00 \u00b7 ") != std::string::npos) << all[1];
  expectProcessLines(all, 1, {&first, &second}, {"sleep 601", "sleep 602"});
  EXPECT_EQ(all[all.size() - 2], "live: 0");
  EXPECT_EQ(all.back(), "sessions: 0");

  // A command-line word counts only in first position: nothing is listed.
  ThrowawayUser::Finished misplaced = tavlin({"x", "--list"});
  EXPECT_EQ(misplaced.output, "");

  // The command line keeps no record of the command groups it saw.
  std::ifstream defaults(user->home() + "/.config/tavlin/defaults.json");
  const std::string stored((std::istreambuf_iterator<char>(defaults)), std::istreambuf_iterator<char>());
  EXPECT_EQ(stored.find("commandGroups"), std::string::npos) << stored;
}

// Claude Code may run the program itself, in a shell that carries the session's marks: the
// program's own processes are never among those it lists, whether the session is open or gone.
TEST_F(CliE2E, RunInASessionsShellItListsNoneOfItsOwnProcesses) {
  UserProcess& claude = startClaude();
  const std::vector<std::string> marks = {"CLAUDECODE=1", std::string("CLAUDE_CODE_SESSION_ID=") + kSession,
                                          "CLAUDE_PID=" + std::to_string(claude.pid())};
  const ThrowawayUser::Finished open = user->run({binary, "--list"}, marks);
  EXPECT_EQ(lines(open.output).at(1), "live: 0") << open.output;

  claude.end();
  const ThrowawayUser::Finished ended = user->run({binary, "--list"}, marks);
  EXPECT_EQ(lines(ended.output).at(0), "orphans: 0, \u2013") << ended.output;
}

// Ending the program ends the work it is doing, though that runs in a process of its own.
TEST_F(CliE2E, EndingTheProgramEndsItsWork) {
  UserProcess& waiting = start({binary, "--list-after", "30"});
  std::vector<std::int32_t> children;
  ASSERT_TRUE(waitFor([&] { return !(children = platform::childPids(waiting.pid())).empty(); })) << "no worker";
  const std::int32_t worker = children.front();
  waiting.end();
  const auto ended = [&] {
    const auto state = platform::processState(worker);  // absent once reaped
    return !state || state->zombie();
  };
  EXPECT_TRUE(waitFor(ended)) << "the worker still runs";
}

TEST_F(CliE2E, KillSaysHowEachProcessWent) {
  UserProcess& claude = startClaude();
  UserProcess& polite = startChild(claude, {"/bin/sleep", "603"});
  UserProcess& stubborn = startChild(claude, {"/bin/sleep", "604"}, true);

  ThrowawayUser::Finished ended = tavlin({"--kill", std::to_string(polite.pid())});
  EXPECT_EQ(ended.status, 0);
  EXPECT_EQ(ended.errors, "");
  EXPECT_TRUE(startsWith(ended.output, "pid " + std::to_string(polite.pid()) + ": gone, freed ")) << ended.output;
  EXPECT_TRUE(endsWith(ended.output, " (exited on SIGTERM)\n")) << ended.output;
  ASSERT_TRUE(polite.waitForEnd(5s));
  EXPECT_EQ(polite.endSignal(), SIGTERM);

  ThrowawayUser::Finished killed = tavlin({"--kill", std::to_string(stubborn.pid())});
  EXPECT_EQ(killed.status, 0);
  EXPECT_TRUE(startsWith(killed.output, "pid " + std::to_string(stubborn.pid()) + ": gone, freed ")) << killed.output;
  EXPECT_TRUE(endsWith(killed.output, " (needed SIGKILL)\n")) << killed.output;
  ASSERT_TRUE(stubborn.waitForEnd(5s));
  EXPECT_EQ(stubborn.endSignal(), SIGKILL);
  EXPECT_TRUE(claude.running());
}

// Out of descriptors, the listing must not pass for an empty machine: under ever lower limits the
// binary either lists both leftovers or says on standard error that it could not look, with
// status 1. The limit holds only for the binary (prlimit), never for this test.
TEST_F(CliE2E, ListWithoutDescriptorsSaysItCouldNotLook) {
#ifdef __SANITIZE_ADDRESS__
  // The sanitizers' runtime needs descriptors of its own (it checks memory through a pipe) and
  // reports calls it cannot check: out of descriptors, a sanitized binary cannot be judged.
  GTEST_SKIP() << "the sanitizers need descriptors of their own";
#endif
  UserProcess& claude = startClaude();
  startChild(claude, {"/bin/sleep", "611"});
  startChild(claude, {"/bin/sleep", "612"});
  claude.end();
  int failed = 0;
  for (int limit = 4; limit <= 16; ++limit) {
    SCOPED_TRACE(limit);
    const ThrowawayUser::Finished result =
        user->run({"/usr/bin/prlimit", "--nofile=" + std::to_string(limit), binary, "--list"});
    if (result.status == 1) {
      ++failed;
      EXPECT_EQ(result.output, "");
      EXPECT_EQ(result.errors, "tavlin: could not look at the processes: no file descriptor left\n");
      continue;
    }
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_TRUE(startsWith(result.output, "orphans: 2, ")) << result.output;
  }
  EXPECT_GT(failed, 0) << "no limit was low enough for the look to fail";
}

TEST_F(CliE2E, BadOperandsPrintTheErrorLineAndExitWithOne) {
  UserProcess& claude = startClaude();
  startChild(claude, {"/bin/sleep", "605"});
  UserProcess& unmarked = start({"/bin/sleep", "606"});  // no session's marks: not a Claude Code process
  const std::string pid = std::to_string(unmarked.pid());
  struct Case {
    std::vector<std::string> words;
    std::string expected;
  };
  for (const Case& c : {Case{{"--kill", "12a"}, "not a Claude Code process: 12a\n"},
                        Case{{"--kill"}, "not a Claude Code process: \n"},
                        Case{{"--kill", pid}, "not a Claude Code process: " + pid + "\n"},
                        Case{{"--kill-session", pid}, "not an open Claude Code session: " + pid + "\n"}}) {
    ThrowawayUser::Finished result = tavlin(c.words);
    EXPECT_EQ(result.output, c.expected);
    EXPECT_EQ(result.errors, "");
    EXPECT_EQ(result.status, 1);
  }
  EXPECT_TRUE(unmarked.running());
  EXPECT_TRUE(claude.running());
}

TEST_F(CliE2E, KillSessionEndsTheSession) {
  UserProcess& claude = startClaude();
  startChild(claude, {"/bin/sleep", "607"});

  ThrowawayUser::Finished result = tavlin({"--kill-session", std::to_string(claude.pid())});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.errors, "");
  EXPECT_TRUE(startsWith(result.output, "session " + std::to_string(claude.pid()) + ": ended, freed "))
      << result.output;
  ASSERT_TRUE(claude.waitForEnd(5s));
  EXPECT_EQ(claude.endSignal(), SIGTERM);
}

// What the program prints must arrive: a write that fails ends with status 1 and says why on
// standard error, while a reader that closed its pipe has simply asked for nothing more.
TEST_F(CliE2E, AnOutputThatCannotBeWrittenEndsWithOneAndSaysWhy) {
  const ThrowawayUser::Finished full = user->run({"/bin/sh", "-c", R"(exec "$0" --list >/dev/full)", binary});
  EXPECT_EQ(full.status, 1);
  EXPECT_EQ(full.errors, "tavlin: could not write the output: No space left on device\n");

  // The reader closes its end before the program starts: a gate (a named pipe) holds the program
  // back until then. Its status is that of a program that wrote into a closed pipe, as ever:
  // ended by SIGPIPE, or, where that signal is ignored, 0.
  const std::string closedPipe = R"(mkfifo "$HOME/gate" || exit 9
{ read -r go <"$HOME/gate"; "$0" --list; echo "status $?" >&2; } | { exec <&-; echo >"$HOME/gate"; })";
  struct Case {
    std::string setup;
    std::string errors;
  };
  for (const Case& c : {Case{"", "status 141\n"}, Case{"trap '' PIPE\n", "status 0\n"}}) {
    const ThrowawayUser::Finished closed =
        user->run({"/bin/sh", "-c", c.setup + "rm -f \"$HOME/gate\"\n" + closedPipe, binary});
    EXPECT_EQ(closed.status, 0) << c.setup;
    EXPECT_EQ(closed.errors, c.errors) << c.setup;
    EXPECT_EQ(closed.output, "") << c.setup;
  }
}

}  // namespace
