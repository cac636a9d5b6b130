#include "discovery/killer.h"

#include "discovery/scan_tables.h"
#include "platform/proc_fs.h"
#include "platform/process_table.h"
#include "platform/signals.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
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

// The command line of pid as the scan records it.
std::string scannedCommand(pid_t pid) {
  platform::TableRequest request;
  request.userId = ::getuid();
  request.wantsCommandLine = [pid](const platform::ProcessRow& row) { return row.pid == pid; };
  for (const platform::ProcessRow& row : platform::readProcessTable(request).rows)
    if (row.pid == pid) return scanning::shownCommand(row);
  return {};
}

// What the environment of pid says now, as the scan reads it.
std::optional<Proc::Markers> markersNow(pid_t pid) {
  std::optional<Proc::Markers> said;
  platform::processEnvironment(pid, [&said](std::string_view environment) { said = scanning::markersOf(environment); });
  return said;
}

// Looks every 10 ms for up to five seconds.
bool eventually(const std::function<bool()>& done) {
  for (int i = 0; i < 500; ++i) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

// Also when its parent does not reap it at once: a zombie is gone.
TEST(Killer, ProcessThatEndsOnTermIsNotReportedAndTheGraceIsCutShort) {
  for (const bool reapedLater : {false, true}) {
    SCOPED_TRACE(reapedLater);
    ChildProcess child({"/bin/sleep", "30"}, reapedLater);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Killer::terminate({procOf(child)}, 20.0), (Killer::Outcome{{child.pid()}, {}}));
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
    const auto survivors = Killer::terminate({procOf(stubborn), procOf(willing)}, grace).forced;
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
    EXPECT_EQ(Killer::terminate({proc}, 0.0), Killer::Outcome{}) << "nothing signalled";
  }
  EXPECT_FALSE(child.waitForEnd(200ms));
}

// A leftover that runs itself again, with the same command line, under an open session's markers
// is that session's now: the kill reads the markers again and leaves it alone.
TEST(Killer, AProcessWhoseMarkersChangedSinceTheScanIsLeftAlone) {
  const std::string closed = "aaaaaaaa-0000-4000-8000-00000000000a";
  const std::string open = "bbbbbbbb-0000-4000-8000-00000000000b";
  for (const bool runsAgain : {false, true}) {
    SCOPED_TRACE(runsAgain);
    TempFolder folder;
    // One line, so that it finds itself as the third line of its command line: it starts itself
    // again as a closed session's leftover, waits for go, then runs itself as the open session's.
    const std::string script =
        R"sh(me() { /usr/bin/tr '\000' '\n' < /proc/$$/cmdline | /bin/sed -n 3p; }; )sh"
        R"sh(case "$CLAUDE_CODE_SESSION_ID" in )sh" +
        open + ") read line;; " + closed + ") while [ ! -e " + (folder / "go") +
        " ]; do /bin/sleep 0.02; done; exec /usr/bin/env CLAUDE_CODE_SESSION_ID=" + open +
        R"sh( /bin/sh -c "$(me)";; *) exec /usr/bin/env -i CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=)sh" + closed +
        R"sh( /bin/sh -c "$(me)";; esac)sh";
    ChildProcess child({"/bin/sh", "-c", script});
    const auto session = [&child] { return markersNow(child.pid()).value_or(Proc::Markers{}).session; };
    ASSERT_TRUE(eventually([&] { return session() == closed; }));
    Proc listed;
    listed.pid = child.pid();
    listed.startTicks = platform::startTicks(child.pid());
    listed.command = scannedCommand(child.pid());
    listed.markers = markersNow(child.pid());
    ASSERT_EQ(listed.command, child.command());

    if (runsAgain) {
      writeFile(folder / "go", "");
      ASSERT_TRUE(eventually([&] { return session() == open; }));
      ASSERT_EQ(scannedCommand(child.pid()), listed.command) << "the same command line";
      EXPECT_EQ(Killer::terminate({listed}, 0.0), Killer::Outcome{}) << "nothing signalled";
      EXPECT_FALSE(child.waitForEnd(200ms));
    } else {
      EXPECT_EQ(Killer::terminate({listed}, 2.0), (Killer::Outcome{{child.pid()}, {}}));
      EXPECT_TRUE(child.waitForEnd(5s));
    }
  }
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
  EXPECT_EQ(Killer::terminate({ended}, 0.0), Killer::Outcome{}) << "nothing signalled";

  ChildProcess owner({"/bin/sleep", "31"});
  Proc withHelper = procOf(owner);
  withHelper.helpers = {{ended.pid, ended.command, ended.startTicks}};
  EXPECT_EQ(Killer::terminate({withHelper}, 2.0), (Killer::Outcome{{owner.pid()}, {}}));
  ASSERT_TRUE(owner.waitForEnd(5s));

  Proc unknown = procOf(second);
  ASSERT_TRUE(Killer::stillThere(unknown));
  unknown.startTicks.reset();
  EXPECT_FALSE(Killer::stillRuns(unknown.pid, unknown.startTicks, unknown.command));
  EXPECT_EQ(Killer::terminate({unknown}, 0.0), Killer::Outcome{});
  EXPECT_FALSE(second.waitForEnd(200ms));
}

// The scan records a command line without the blanks around it, Unicode's included; the check
// before a signal must read it the same way, or a command that ends in such a blank never matches.
TEST(Killer, CommandThatEndsInANonAsciiBlankIsTheOneTheScanSaw) {
  for (const std::string blank : {"\u00a0", "\u2009", "\u3000"}) {
    SCOPED_TRACE(blank);
    ChildProcess child({"/bin/sh", "-c", "read line", "x" + blank});
    Proc proc = procOf(child);
    proc.command = scannedCommand(child.pid());
    EXPECT_EQ(proc.command, "/bin/sh -c read line x");
    EXPECT_TRUE(Killer::stillRuns(proc.pid, proc.startTicks, proc.command));
    EXPECT_TRUE(Killer::terminate({proc}, 2.0).forced.empty());
    ASSERT_TRUE(child.waitForEnd(5s));
    EXPECT_EQ(child.endSignal(), SIGTERM);
  }
}

// Whatever bytes the arguments hold, the check reads them as the scan recorded them; a process
// whose arguments differ only in what both show alike is still told apart by its start time.
TEST(Killer, EveryCommandLineTheScanRecordsIsTheOneItSaw) {
  const std::vector<std::vector<std::string>> cases = {
      {"/bin/sh", "-c", "read line", "tab\there", "line\nfeed", "bell\x07", "caf\xc3\xa9", "bad\xff", "c1\xc2\x85"},
      {"/bin/sh", "-c", "read line", "x\t"},
      {"/bin/sh", "-c", "read line", "", ""},
      {"/bin/sh", "-c", "read line", std::string(70000, 'a'), std::string(70000, 'b')},  // cut short alike
  };
  for (const auto& arguments : cases) {
    SCOPED_TRACE(arguments.back().substr(0, 40));
    ChildProcess child(arguments);
    Proc proc = procOf(child);
    proc.command = scannedCommand(child.pid());
    ASSERT_FALSE(proc.command.empty());
    EXPECT_TRUE(Killer::stillRuns(proc.pid, proc.startTicks, proc.command));
    EXPECT_FALSE(Killer::stillRuns(proc.pid, proc.startTicks, proc.command + "?"));
    EXPECT_FALSE(Killer::stillRuns(proc.pid, *proc.startTicks + 1, proc.command));
  }
}

TEST(Killer, ProcessThatIsGoneIsNotRunning) {
  // Seen while it ran: once it is reaped, its pid may already hold another process.
  auto child = std::make_unique<ChildProcess>(std::vector<std::string>{"/bin/sleep", "60"});
  const Proc proc = procOf(*child);
  child.reset();
  EXPECT_FALSE(Killer::stillRuns(proc.pid, proc.startTicks, proc.command));
  EXPECT_FALSE(Killer::stillThere(proc));
  EXPECT_EQ(Killer::terminate({proc}, 0.0), Killer::Outcome{}) << "a process found gone is not signalled";
  EXPECT_EQ(Killer::terminate({}, 5.0), Killer::Outcome{});
}

TEST(Killer, NeverHandlesInitGroupsOrItself) {
  for (const std::int32_t pid : {1, 0, -1, -1234, static_cast<std::int32_t>(::getpid())}) {
    SCOPED_TRACE(pid);
    EXPECT_FALSE(platform::ProcessHandle::open(pid).has_value());
  }
  // Even with our own start time and command line exactly as the scan shows it, we are not a target.
  Proc self;
  self.pid = ::getpid();
  self.startTicks = platform::startTicks(self.pid);
  self.command = scannedCommand(self.pid);
  ASSERT_FALSE(self.command.empty());
  EXPECT_FALSE(Killer::stillRuns(self.pid, self.startTicks, self.command));
  EXPECT_EQ(Killer::terminate({self}, 0.0), Killer::Outcome{});
}

TEST(Killer, HelpersOfEndedTargetsGetKillOnlyWhenTheyStayAndStillRunTheirCommand) {
  ChildProcess target({"/bin/sleep", "30"});
  ChildProcess lingering({"/bin/sleep", "31"});
  ChildProcess leaving({"/bin/sleep", "0.3"});
  ChildProcess changed({"/bin/sleep", "32"});
  Proc proc = procOf(target);
  proc.helpers = {helperOf(lingering), helperOf(leaving), helperOf(changed)};
  proc.helpers.back().command = "/bin/sleep 33";

  EXPECT_TRUE(Killer::terminate({proc}, 2.0).forced.empty());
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
  EXPECT_EQ(Killer::terminate({proc}, 0.0), Killer::Outcome{});
  EXPECT_FALSE(helper.waitForEnd(200ms));
  EXPECT_TRUE(target.running());
}

}  // namespace
