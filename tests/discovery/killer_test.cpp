#include "discovery/killer.h"

#include "discovery/scan_tables.h"
#include "discovery/scanner.h"
#include "discovery/shell.h"
#include "platform/signals.h"
#include "support/child_process.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

// A shell that ignores SIGTERM and waits on its standard input, which the test holds open.
const std::vector<std::string> kStubborn = {"/bin/sh", "-c", "trap '' TERM; read line"};

Proc procOf(const ChildProcess& child) {
  Proc proc;
  proc.pid = child.pid();
  proc.command = child.command();
  return proc;
}

Proc::Helper helperOf(const ChildProcess& child) { return {child.pid(), child.command()}; }

// The command line of pid as the scan records it.
std::string scannedCommand(pid_t pid) {
  platform::TableRequest request;
  request.userId = ::getuid();
  request.wantsCommandLine = [pid](const platform::ProcessRow& row) { return row.pid == pid; };
  if (const auto table = platform::readProcessTable(request))
    for (const platform::ProcessRow& row : table->rows)
      if (row.pid == pid) return scanning::shownCommand(row);
  return {};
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
  ASSERT_TRUE(Killer::stillRuns(child.pid(), child.command()));
  for (const std::string& recorded : {std::string("/bin/sleep 31"), std::string("/bin/sleep"),
                                      std::string("/bin/sleep 30 "), std::string("sleep 30"), std::string()}) {
    SCOPED_TRACE(recorded);
    EXPECT_FALSE(Killer::stillRuns(child.pid(), recorded));
    Proc proc = procOf(child);
    proc.command = recorded;
    EXPECT_TRUE(Killer::terminate({proc}, 0.0).empty());
  }
  EXPECT_FALSE(child.waitForEnd(200ms));
}

// The scan records a command line without the blanks around it, Unicode's included; the check
// before a signal must read it the same way, or a command that ends in such a blank never matches.
TEST(Killer, CommandThatEndsInANonAsciiBlankIsTheOneTheScanSaw) {
  ::setenv("LC_ALL", "C.UTF-8", 1);  // ps shows such text as it is only in a UTF-8 locale
  for (const std::string blank : {"\u00a0", "\u2009", "\u3000"}) {
    SCOPED_TRACE(blank);
    ChildProcess child({"/bin/sh", "-c", "read line", "x" + blank});
    Proc proc = procOf(child);
    proc.command = scannedCommand(child.pid());
    EXPECT_EQ(proc.command, "/bin/sh -c read line x");
    EXPECT_TRUE(Killer::stillRuns(proc.pid, proc.command));
    EXPECT_TRUE(Killer::terminate({proc}, 2.0).empty());
    ASSERT_TRUE(child.waitForEnd(5s));
    EXPECT_EQ(child.endSignal(), SIGTERM);
  }
}

TEST(Killer, ProcessThatIsGoneIsNotRunning) {
  auto child = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sleep", "0"});
  ASSERT_TRUE(child->waitForEnd(5s));
  const Proc proc = procOf(*child);
  child.reset();
  EXPECT_FALSE(Killer::stillRuns(proc.pid, proc.command));
  EXPECT_TRUE(Killer::terminate({proc}, 0.0).empty());
  EXPECT_TRUE(Killer::terminate({}, 5.0).empty());
}

TEST(Killer, NeverHandlesInitGroupsOrItself) {
  for (const std::int32_t pid : {1, 0, -1, -1234, static_cast<std::int32_t>(::getpid())}) {
    SCOPED_TRACE(pid);
    EXPECT_FALSE(platform::ProcessHandle::open(pid).has_value());
  }
  // Even with our own command line exactly as ps shows it, we are not a target.
  Proc self;
  self.pid = ::getpid();
  self.command = Shell::run("/bin/ps", {"ww", "-p", std::to_string(self.pid), "-o", "command="});
  while (!self.command.empty() && (self.command.back() == '\n' || self.command.back() == ' ')) self.command.pop_back();
  ASSERT_TRUE(Killer::stillRuns(self.pid, self.command));
  EXPECT_TRUE(Killer::terminate({self}, 0.0).empty());
}

TEST(Killer, HelpersOfEndedTargetsGetKillOnlyWhenTheyStayAndStillRunTheirCommand) {
  ChildProcess target({"/bin/sleep", "30"});
  ChildProcess lingering({"/bin/sleep", "31"});
  ChildProcess leaving({"/bin/sleep", "0.3"});
  ChildProcess changed({"/bin/sleep", "32"});
  Proc proc = procOf(target);
  proc.helpers = {helperOf(lingering), helperOf(leaving), {changed.pid(), "/bin/sleep 33"}};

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
