#include "discovery/killer.h"

#include "discovery/scanner.h"
#include "discovery/shell.h"
#include "platform/proc_fs.h"
#include "platform/signals.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <thread>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A shell that ignores SIGTERM and waits on its standard input, which the test holds open.
const std::vector<std::string> kStubborn = {"/bin/sh", "-c", "trap '' TERM; read line"};

// The process as a scan records it.
Proc procOf(const ChildProcess& child) {
  Proc proc;
  proc.pid = child.pid();
  proc.command = child.command();
  proc.startTicks = platform::startTicks(child.pid());
  return proc;
}

// Whether the kernel already has SIGTERM ignored for pid: the shell sets its trap only after it
// starts, and a TERM that comes first ends it.
bool ignoresTerm(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (!line.starts_with("SigIgn:")) continue;
    return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1U;
  }
  return false;
}

void waitUntilIgnoringTerm(const ChildProcess& child) {
  for (int i = 0; i < 500 && !ignoresTerm(child.pid()); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_TRUE(ignoresTerm(child.pid()));
}

Proc::Helper helperOf(const ChildProcess& child) {
  return {child.pid(), child.command(), platform::startTicks(child.pid())};
}

// Also when its parent does not reap it at once: a zombie is gone.
TEST(Killer, ProcessThatEndsOnTermIsNotReportedAndTheGraceIsCutShort) {
  for (const bool reapedLater : {false, true}) {
    SCOPED_TRACE(reapedLater);
    ChildProcess child({"/bin/sleep", "30"}, reapedLater);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(Killer::terminate({procOf(child)}, 20.0).empty());
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    child.release();
    ASSERT_TRUE(child.waitForEnd(5s));
    EXPECT_EQ(child.endSignal(), SIGTERM);
  }
}

TEST(Killer, ProcessThatIgnoresTermGetsKillAfterTheGrace) {
  for (const double grace : {0.3, 0.0}) {
    SCOPED_TRACE(grace);
    ChildProcess stubborn(kStubborn);
    ChildProcess willing({"/bin/sleep", "30"});
    waitUntilIgnoringTerm(stubborn);
    const auto survivors = Killer::terminate({procOf(stubborn), procOf(willing)}, grace);
    ASSERT_TRUE(stubborn.waitForEnd(5s));
    EXPECT_EQ(stubborn.endSignal(), SIGKILL);
    ASSERT_FALSE(survivors.empty());
    EXPECT_EQ(survivors.front(), stubborn.pid());
    ASSERT_TRUE(willing.waitForEnd(5s));
    if (grace > 0) {
      EXPECT_EQ(survivors.size(), 1U);
      EXPECT_EQ(willing.endSignal(), SIGTERM);
    }
  }
}

TEST(Killer, ProcessWhoseCommandChangedIsLeftAlone) {
  ChildProcess child({"/bin/sleep", "30"});
  const Proc seen = procOf(child);
  ASSERT_TRUE(Killer::stillRuns(seen.pid, seen.startTicks, seen.command));
  for (const std::string& recorded : {std::string("/bin/sleep 31"), std::string("/bin/sleep"),
                                      std::string("/bin/sleep 30 "), std::string("sleep 30"), std::string()}) {
    SCOPED_TRACE(recorded);
    EXPECT_FALSE(Killer::stillRuns(seen.pid, seen.startTicks, recorded));
    Proc proc = seen;
    proc.command = recorded;
    EXPECT_TRUE(Killer::terminate({proc}, 0.0).empty());
  }
  EXPECT_FALSE(child.waitForEnd(200ms));
}

// A pid alone is no identity: the process that took an ended one's pid, with the very same command,
// is another process (a later start time), whether the scan saw the ended one as a target or as a
// helper folded into a target. An unknown start time identifies nothing.
TEST(Killer, AProcessThatTookAnEndedOnesPidIsNeverSignalled) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may start a process at a chosen pid";
  const std::vector<std::string> command = {"/bin/sleep", "30"};
  Proc ended;
  {
    ChildProcess first(command);
    ended = procOf(first);
  }
  ASSERT_TRUE(ended.startTicks);
  std::this_thread::sleep_for(30ms);  // a clock tick is 10 ms: the next start time differs
  ChildProcess second(command, false, ended.pid);
  ASSERT_EQ(second.pid(), ended.pid);
  ASSERT_NE(platform::startTicks(second.pid()), ended.startTicks);
  EXPECT_FALSE(Killer::stillRuns(ended.pid, ended.startTicks, ended.command));
  EXPECT_FALSE(Killer::stillThere(ended));
  EXPECT_TRUE(Killer::terminate({ended}, 0.0).empty());

  ChildProcess owner({"/bin/sleep", "31"});
  Proc withHelper = procOf(owner);
  withHelper.helpers = {{ended.pid, ended.command, ended.startTicks}};
  EXPECT_TRUE(Killer::terminate({withHelper}, 2.0).empty());
  ASSERT_TRUE(owner.waitForEnd(5s));

  Proc unknown = procOf(second);
  ASSERT_TRUE(Killer::stillThere(unknown));
  unknown.startTicks.reset();
  EXPECT_FALSE(Killer::stillRuns(unknown.pid, unknown.startTicks, unknown.command));
  EXPECT_TRUE(Killer::terminate({unknown}, 0.0).empty());
  EXPECT_FALSE(second.waitForEnd(200ms));
}

// The scan records a command line without the blanks around it, Unicode's included; the check
// before a signal must read ps the same way, or a command that ends in such a blank never matches.
TEST(Killer, CommandThatEndsInANonAsciiBlankIsTheOneTheScanSaw) {
  ::setenv("LC_ALL", "C.UTF-8", 1);  // ps shows such text as it is only in a UTF-8 locale
  for (const std::string blank : {"\u00a0", "\u2009", "\u3000"}) {
    SCOPED_TRACE(blank);
    ChildProcess child({"/bin/sh", "-c", "read line", "x" + blank});
    const std::string listed =
        Shell::run("/bin/ps", {"ww", "-p", std::to_string(child.pid()), "-o", "pid=,etime=,command="});
    const auto columns = Scanner::fields(listed.substr(0, listed.find('\n')), 3);
    ASSERT_TRUE(columns);
    Proc proc = procOf(child);
    proc.command = (*columns)[2];
    EXPECT_EQ(proc.command, "/bin/sh -c read line x");
    EXPECT_TRUE(Killer::stillRuns(proc.pid, proc.startTicks, proc.command));
    EXPECT_TRUE(Killer::terminate({proc}, 2.0).empty());
    ASSERT_TRUE(child.waitForEnd(5s));
    EXPECT_EQ(child.endSignal(), SIGTERM);
  }
}

// The check reads /proc, the scan's command column came from ps: in either kind of locale, what ps
// showed (trimmed as the scan trims it) must match the arguments the kernel holds.
TEST(Killer, ArgumentsMatchTheCommandLineAsPsShowsIt) {
  const std::vector<std::vector<std::string>> cases = {
      {"/bin/sh", "-c", "read line", "tab\there", "line\nfeed", "bell\x07", "caf\xc3\xa9", "bad\xff", "c1\xc2\x85"},
      {"/bin/sh", "-c", "read line", "x\u00a0"},
      {"/bin/sh", "-c", "read line", "x\t"},
      {"/bin/sh", "-c", "read line", "", ""},
      {"/bin/sh", "-c", "read line", std::string(70000, 'a'), std::string(70000, 'b')},  // more than ps shows
  };
  for (const auto& arguments : cases) {
    ChildProcess child(arguments);
    const std::optional<std::string> held = platform::commandLine(child.pid());
    ASSERT_TRUE(held);
    for (const char* locale : {"C", "C.UTF-8"}) {
      SCOPED_TRACE(std::string(locale) + ": " + child.command().substr(0, 40));
      const std::string listed = Shell::run(
          "/bin/ps", {"ww", "-p", std::to_string(child.pid()), "-o", "pid=,etime=,command="}, {{"LC_ALL", locale}});
      const auto columns = Scanner::fields(listed.substr(0, listed.find('\n')), 3);
      ASSERT_TRUE(columns);
      EXPECT_TRUE(Killer::showsAs((*columns)[2], *held, "sh"));
    }
  }
}

TEST(Killer, OtherArgumentsDoNotMatch) {
  using namespace std::string_literals;
  using namespace std::string_view_literals;
  struct Case {
    std::string_view shown;
    std::string_view arguments;
    bool same;
  };
  const Case cases[] = {
      {"sleep 30", "sleep\0" "30\0"sv, true},
      {"sleep 30", "sleep\0" "30\0\0\0"sv, true},
      {"sleep 30", "sleep\0" "31\0"sv, false},
      {"sleep 30", "sleep\0" "30\0x\0"sv, false},
      {"sleep 3?", "sleep\0" "30\0"sv, false},  // a "?" stands only for what ps cannot print
      {"sleep 3.", "sleep\0" "3\x01\0"sv, true},
      {"[worker]", ""sv, true},  // no arguments: the task name in brackets
      {"worker", ""sv, false},
      {"", ""sv, false},
      {"", "\0"sv, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.shown));
    EXPECT_EQ(Killer::showsAs(c.shown, c.arguments, "worker"), c.same);
  }
  // Only a command line that ps had to cut may match the start of a longer one.
  const std::string longer = "sleep\0"s + std::string(140000, '1') + '\0';
  EXPECT_FALSE(Killer::showsAs("sleep 111", longer, "worker"));
}

TEST(Killer, ProcessThatIsGoneIsNotRunning) {
  auto child = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sleep", "0"});
  ASSERT_TRUE(child->waitForEnd(5s));
  const Proc proc = procOf(*child);
  child.reset();
  EXPECT_FALSE(Killer::stillRuns(proc.pid, proc.startTicks, proc.command));
  EXPECT_FALSE(Killer::stillThere(proc));
  EXPECT_TRUE(Killer::terminate({proc}, 0.0).empty());
  EXPECT_TRUE(Killer::terminate({}, 5.0).empty());
}

TEST(Killer, NeverHandlesInitGroupsOrItself) {
  for (const std::int32_t pid : {1, 0, -1, -1234, static_cast<std::int32_t>(::getpid())}) {
    SCOPED_TRACE(pid);
    EXPECT_FALSE(platform::ProcessHandle::open(pid).has_value());
  }
  // Even with our own start time and command line exactly as ps shows it, we are not a target.
  Proc self;
  self.pid = ::getpid();
  self.startTicks = platform::startTicks(self.pid);
  self.command = Shell::run("/bin/ps", {"ww", "-p", std::to_string(self.pid), "-o", "command="});
  while (!self.command.empty() && (self.command.back() == '\n' || self.command.back() == ' ')) self.command.pop_back();
  ASSERT_TRUE(Killer::showsAs(self.command, platform::commandLine(self.pid).value_or(""), ""));
  EXPECT_FALSE(Killer::stillRuns(self.pid, self.startTicks, self.command));
  EXPECT_TRUE(Killer::terminate({self}, 0.0).empty());
}

TEST(Killer, HelpersOfEndedTargetsGetKillOnlyWhenTheyStayAndStillRunTheirCommand) {
  ChildProcess target({"/bin/sleep", "30"});
  ChildProcess lingering({"/bin/sleep", "31"});
  ChildProcess leaving({"/bin/sleep", "0.3"});
  ChildProcess changed({"/bin/sleep", "32"});
  Proc proc = procOf(target);
  proc.helpers = {helperOf(lingering), helperOf(leaving), helperOf(changed)};
  proc.helpers.back().command = "/bin/sleep 33";

  EXPECT_TRUE(Killer::terminate({proc}, 2.0).empty());
  ASSERT_TRUE(lingering.waitForEnd(5s));
  EXPECT_EQ(lingering.endSignal(), SIGKILL);
  ASSERT_TRUE(leaving.waitForEnd(5s));
  EXPECT_EQ(leaving.exitStatus(), 0);
  EXPECT_TRUE(changed.running());
}

TEST(Killer, HelpersOfATargetThatIsNotSignalledAreLeftAlone) {
  ChildProcess target({"/bin/sleep", "30"});
  ChildProcess helper({"/bin/sleep", "31"});
  Proc proc = procOf(target);
  proc.command = "/bin/sleep 29";
  proc.helpers = {helperOf(helper)};
  EXPECT_TRUE(Killer::terminate({proc}, 0.0).empty());
  EXPECT_FALSE(helper.waitForEnd(200ms));
  EXPECT_TRUE(target.running());
}

}  // namespace
