// The pass over /proc against what procps ps and lsof report on this machine, field by field. A
// throwaway user runs a fleet of odd processes: names with spaces and parentheses, arguments with
// blanks and UTF-8, marked environments, a zombie, a process that may not be inspected, listeners on
// IPv4 and IPv6. A copy of this test program, run as that user, reads the table, runs ps and lsof,
// and reads the table again, this time reading what it guesses by each pid's path before the stat:
// processes that changed between the reads are left out, every other one must agree. Needs root;
// skipped otherwise.
#include "listening_child.h"

#include "common/text.h"
#include "common/utf8.h"
#include "discovery/environment_markers.h"
#include "discovery/scan_tables.h"
#include "discovery/session_records.h"
#include "discovery/shell.h"
#include "platform/listening_ports.h"
#include "platform/proc_fs.h"
#include "platform/process_table.h"
#include "platform/programs.h"
#include "support/throwaway_user.h"

#include <sys/prctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// ---- What ps and lsof print, read the simple way (test code only) ----

// The first n-1 blank-separated fields of a line and the rest without its outer blanks.
std::optional<std::vector<std::string>> columns(const std::string& line, std::size_t n) {
  std::vector<std::string> result;
  std::size_t at = 0;
  for (std::size_t i = 0; i + 1 < n; ++i) {
    at = line.find_first_not_of(' ', at);
    if (at == std::string::npos) return std::nullopt;
    const std::size_t end = std::min(line.find(' ', at), line.size());
    result.push_back(line.substr(at, end - at));
    at = end;
  }
  const std::string rest = at < line.size() ? line.substr(at) : std::string();
  result.emplace_back(trimHorizontalSpace(rest));
  return result;
}

// Each output line's pid and the other n-1 columns.
std::map<std::int32_t, std::vector<std::string>> listing(const std::string& output, std::size_t n) {
  std::map<std::int32_t, std::vector<std::string>> rows;
  std::istringstream lines(output);
  for (std::string line; std::getline(lines, line);) {
    auto fields = columns(line, n);
    if (!fields) continue;
    if (auto pid = readNumber<std::int32_t>((*fields)[0])) rows[*pid] = *fields;
  }
  return rows;
}

std::int64_t elapsed(const std::string& text) {
  std::int64_t days = 0, total = 0;
  std::string rest = text;
  if (const auto dash = rest.find('-'); dash != std::string::npos) {
    days = std::stoll(rest.substr(0, dash));
    rest = rest.substr(dash + 1);
  }
  std::istringstream parts(rest);
  for (std::string part; std::getline(parts, part, ':');) total = total * 60 + std::stoll(part);
  return days * 86400 + total;
}

// lsof -F output: the texts of the name lines of each process.
std::map<std::int32_t, std::vector<std::string>> lsofNames(const std::string& output) {
  std::map<std::int32_t, std::vector<std::string>> names;
  std::istringstream lines(output);
  std::int32_t pid = 0;
  for (std::string line; std::getline(lines, line);) {
    if (line.starts_with('p')) pid = readNumber<std::int32_t>(line.substr(1)).value_or(0);
    if (line.starts_with('n') && pid > 0) names[pid].push_back(line.substr(1));
  }
  return names;
}

// ---- The pass, read the way the scan reads it ----

struct Pass {
  platform::ProcessTable table;
  std::map<std::int32_t, scanning::Marks> marks;
};

// guessing: every process's command line and output targets are guessed wanted, and read before
// its stat by the pid's path, which the two passes must not tell apart.
Pass readPass(bool guessing) {
  Pass pass;
  platform::TableRequest request;
  request.userId = ::getuid();
  request.wantsCommandLine = [](const platform::ProcessRow&) { return true; };
  request.wantsOutputs = [](const platform::ProcessRow&) { return true; };
  if (guessing) request.prefetch = [](std::int32_t) { return platform::Prefetch{true, true}; };
  request.wantsEnvironment = [](const platform::ProcessRow& row) {
    return row.pid != ::getpid() && row.parent != ::getpid() && !row.zombie() && !scanning::isNamedClaude(row);
  };
  request.environment = [&pass](const platform::ProcessRow& row, std::string_view environment) {
    pass.marks[row.pid] = scanning::marksOf(row.pid, environment);
  };
  pass.table = platform::readProcessTable(request);
  return pass;
}

// The rows that read alike before and after the listings ran (the second pass read by guesses);
// the state letter may change.
std::map<std::int32_t, platform::ProcessRow> stable(const Pass& before, const Pass& after) {
  std::map<std::int32_t, platform::ProcessRow> later;
  for (const platform::ProcessRow& row : after.table.rows) later[row.pid] = row;
  std::map<std::int32_t, platform::ProcessRow> rows;
  for (platform::ProcessRow row : before.table.rows) {
    auto other = later.find(row.pid);
    if (other == later.end()) continue;
    platform::ProcessRow same = other->second;
    same.state = row.state;
    if (same == row && row.pid != ::getpid() && row.parent != ::getpid()) rows[row.pid] = row;
  }
  return rows;
}

std::string run(const std::string& program, const std::vector<std::string>& arguments,
                const Shell::Environment& environment = {}) {
  return Shell::run(program, arguments, environment);
}

std::string joined(const std::vector<std::int32_t>& pids) {
  std::string text;
  for (std::int32_t pid : pids) text += (text.empty() ? "" : ",") + std::to_string(pid);
  return text;
}

// ---- The fleet ----

class ProcessTableE2E : public ::testing::Test {
 protected:
  std::unique_ptr<ThrowawayUser> user;
  std::vector<std::unique_ptr<UserProcess>> fleet;
  std::string program;
  int holds = 0;

  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a throwaway user";
    if (!platform::firstExecutable({"/usr/sbin/lsof", "/usr/bin/lsof"})) GTEST_SKIP() << "lsof is not installed";
    user = std::make_unique<ThrowawayUser>();
    ASSERT_EQ(user->failure(), "");
    program = user->install("/proc/self/exe", "process_table_e2e");
  }
  void TearDown() override { fleet.clear(); }

  UserProcess& start(std::vector<std::string> arguments, std::vector<std::string> environment = {},
                     std::string folder = {}, std::string errors = {}) {
    fleet.push_back(std::make_unique<UserProcess>(
        *user, std::move(arguments),
        UserProcess::Options{std::move(environment), std::move(folder), false, std::move(errors)}));
    EXPECT_GT(fleet.back()->pid(), 0);
    return *fleet.back();
  }

  // This program holding still as the user, with the given arguments and settings; returns once it
  // has made them.
  UserProcess& hold(std::vector<std::string> arguments, std::vector<std::string> settings) {
    const std::string ready = user->home() + "/ready-" + std::to_string(holds++);
    settings.push_back("TAVLIN_E2E_HOLD=" + ready);
    arguments.insert(arguments.begin(), {program, "--gtest_filter=ProcessTableE2EChild.Hold"});
    UserProcess& held = start(std::move(arguments), std::move(settings));
    for (int i = 0; i < 500 && !fs::exists(ready) && held.running(); ++i) std::this_thread::sleep_for(10ms);
    EXPECT_TRUE(fs::exists(ready));
    return held;
  }
};

TEST_F(ProcessTableE2E, ReadsWhatPsAndLsofReport) {
  const std::string session = "CLAUDE_CODE_SESSION_ID=d1ff0000-0000-4000-8000-0000000000d1";
  fs::create_directories(user->home() + "/deep folder/é");
  user->own(user->home());
  std::vector<pid_t> pids;
  pids.push_back(start({"/bin/sleep", "600"}).pid());
  pids.push_back(start({"/bin/sleep", "601"}, {"CLAUDECODE=1", session, "CLAUDE_PID=1"}, user->home() + "/deep folder/é").pid());
  pids.push_back(start({"/bin/sleep", "602"}, {"CLAUDECODE=1"}).pid());
  // Its standard error goes to a file of its own: where each process writes is read too.
  pids.push_back(start({"/bin/sleep", "607"}, {}, {}, user->home() + "/errors.txt").pid());
  // A shell that leaves a zombie: the sleep it becomes never reaps the child it started.
  pids.push_back(start({"/bin/sh", "-c", "/bin/sleep 0 & exec /bin/sleep 603"}).pid());
  // Two members of one group besides its leader.
  pids.push_back(start({"/bin/sh", "-c", "/bin/sleep 604 & /bin/sleep 605; wait"}).pid());
  pids.push_back(hold({"two  spaces", "\xC3\xA9\xE2\x82\xAC", "", "tail "},
                      {"TAVLIN_E2E_NAME=a (b) c", "TAVLIN_E2E_LISTEN=4", "CLAUDECODE=1", session}).pid());
  pids.push_back(hold({}, {"TAVLIN_E2E_NAME=claude", "TAVLIN_E2E_LISTEN=6"}).pid());
  pids.push_back(hold({}, {"TAVLIN_E2E_UNDUMPABLE=1", "CLAUDECODE=1"}).pid());
  std::this_thread::sleep_for(300ms);  // the shells' children are running by then

  const ThrowawayUser::Finished done =
      user->run({program, "--gtest_filter=ProcessTableE2EChild.Compare"},
                {"TAVLIN_E2E_COMPARE=" + joined(std::vector<std::int32_t>(pids.begin(), pids.end()))},
                std::chrono::seconds(120));
  EXPECT_EQ(done.status, 0) << done.output << done.errors;
  EXPECT_NE(done.output.find("[  PASSED  ] 1 test"), std::string::npos) << done.output;
}

// ---- Run only inside the copies that the test above starts as the throwaway user ----

// Takes the name, listens, gives up being inspectable as its settings say; then says it is ready
// (by a file, whole through a rename) and waits to be killed.
TEST(ProcessTableE2EChild, Hold) {
  const char* ready = std::getenv("TAVLIN_E2E_HOLD");
  if (!ready) GTEST_SKIP() << "runs only as part of ProcessTableE2E";
  if (const char* name = std::getenv("TAVLIN_E2E_NAME")) ::prctl(PR_SET_NAME, name, 0, 0, 0);
  if (std::getenv("TAVLIN_E2E_UNDUMPABLE")) ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
  if (const char* family = std::getenv("TAVLIN_E2E_LISTEN")) {
    ASSERT_TRUE(listenOnLoopback(std::string(family) == "6"));
  }
  announceAndWait(ready, "ready");
}

class Comparison {
 public:
  Comparison(const Pass& before, const Pass& after) : m_rows(stable(before, after)), m_before(before) {}

  // ps -A: every process's parent, group and name.
  void machine(const std::string& output) {
    const auto printed = listing(output, 4);
    for (const auto& [pid, row] : m_rows) {
      SCOPED_TRACE(pid);
      auto line = printed.find(pid);
      ASSERT_NE(line, printed.end()) << "not listed by ps";
      EXPECT_EQ(line->second[1], std::to_string(row.parent));
      EXPECT_EQ(line->second[2], std::to_string(row.group));
      // A kernel worker's name says what it works on at the moment, which may change and change
      // back between the two passes.
      if (row.parent != 2) {
        EXPECT_EQ(line->second[3], scanning::shownName(row));
      }
      ++compared;
    }
  }

  // ps -U: the user's processes, their command lines and ages.
  void users(const std::string& output, const std::set<std::int32_t>& fleet) {
    const auto printed = listing(output, 3);
    std::set<std::int32_t> seen;
    for (const auto& [pid, row] : m_rows) {
      SCOPED_TRACE(pid);
      auto line = printed.find(pid);
      EXPECT_EQ(line != printed.end(), row.users);
      if (line == printed.end()) continue;
      EXPECT_EQ(line->second[2], scanning::shownCommand(row));
      EXPECT_NEAR(static_cast<double>(scanning::secondsSince(row.startTicks, m_before.table.clock)),
                  static_cast<double>(elapsed(line->second[1])), 2.0);
      seen.insert(pid);
    }
    for (std::int32_t pid : fleet) EXPECT_TRUE(seen.contains(pid)) << pid << " not compared";
  }

  // ps eww: the marks in the environments the pass read.
  void environments(const std::string& output, const std::string& commands) {
    const auto printed = listing(output, 2);
    const auto plain = listing(commands, 2);
    for (const auto& [pid, marks] : m_before.marks) {
      if (!m_rows.contains(pid) || !printed.contains(pid) || !plain.contains(pid)) continue;
      SCOPED_TRACE(pid);
      const std::string& text = printed.at(pid)[1];
      const std::string& command = plain.at(pid)[1];
      ASSERT_TRUE(text.starts_with(command));
      const std::string environment = text.substr(command.size());
      EXPECT_EQ(marks.hidden, trimHorizontalSpace(environment).empty());
      EXPECT_EQ(marks.claudeCode, markers::hasClaudeCode(environment));
      EXPECT_EQ(marks.session, markers::sessionID(environment));
      const auto claude = markers::claudePid(environment);
      EXPECT_EQ(marks.claudePid, claude ? readNumber<std::int32_t>(*claude) : std::nullopt);
      ++environmentsCompared;
    }
  }

  // ps lstart, in UTC.
  void starts(const std::string& output) {
    const auto printed = listing(output, 2);
    for (const auto& [pid, row] : m_rows) {
      auto line = printed.find(pid);
      if (line == printed.end()) continue;
      EXPECT_EQ(records::collapseSpaces(line->second[1]),
                records::collapseSpaces(records::startDate(row.startTicks, m_before.table.clock)))
          << pid;
    }
  }

  // lsof: listening ports and working folders of the user's processes.
  void files(const std::string& lsof, const std::vector<std::int32_t>& pids) {
    const auto listening = platform::listeningPorts(pids);
    for (const auto& [pid, names] : lsofNames(
             run(lsof, {"-nP", "-iTCP", "-sTCP:LISTEN", "-a", "-p", joined(pids), "-Fpn", "-b"}))) {
      std::vector<std::string> ports;
      for (const std::string& name : names) ports.push_back(name.substr(name.rfind(':') + 1));
      std::vector<std::string> ours;
      if (listening.contains(pid))
        for (std::uint16_t port : listening.at(pid)) ours.push_back(std::to_string(port));
      EXPECT_EQ(ours, ports) << pid;
      portsFound += ports.size();
    }
    // Where lsof cannot read a folder it prints an error text as its name; the scan has none.
    for (const auto& [pid, names] :
         lsofNames(run(lsof, {"-a", "-d", "cwd", "-p", joined(pids), "-Fpn", "-b"}, {{"LC_ALL", "C.UTF-8"}}))) {
      const bool unreadable = names.back().find(" (readlink: ") != std::string::npos;
      EXPECT_EQ(platform::workingFolder(pid), unreadable ? "" : names.back()) << pid;
      ++foldersCompared;
    }
  }

  std::vector<std::int32_t> userPids() const {
    std::vector<std::int32_t> pids;
    for (const auto& [pid, row] : m_rows)
      if (row.users) pids.push_back(pid);
    return pids;
  }

  int compared = 0;
  int environmentsCompared = 0;
  int foldersCompared = 0;
  std::size_t portsFound = 0;

 private:
  std::map<std::int32_t, platform::ProcessRow> m_rows;
  const Pass& m_before;
};

TEST(ProcessTableE2EChild, Compare) {
  const char* fleetText = std::getenv("TAVLIN_E2E_COMPARE");
  if (!fleetText) GTEST_SKIP() << "runs only as part of ProcessTableE2E";
  std::set<std::int32_t> fleet;
  std::istringstream pids(fleetText);
  for (std::string pid; std::getline(pids, pid, ',');) fleet.insert(std::stoi(pid));
  const std::string user = std::to_string(::getuid());
  const std::string lsof = platform::firstExecutable({"/usr/sbin/lsof", "/usr/bin/lsof"}).value();
  const Shell::Environment utf8{{"LC_ALL", "C.UTF-8"}};

  const Pass before = readPass(false);
  const std::string machine = run("/bin/ps", {"-A", "-o", "pid=,ppid=,pgid=,comm="}, utf8);
  const std::string users = run("/bin/ps", {"ww", "-U", user, "-o", "pid=,etime=,command="}, utf8);
  const std::string commands = run("/bin/ps", {"ww", "-U", user, "-o", "pid=,command="}, utf8);
  const std::string environments = run("/bin/ps", {"eww", "-U", user, "-o", "pid=,command="}, utf8);
  const std::string starts = run("/bin/ps", {"-U", user, "-o", "pid=,lstart="}, {{"TZ", "UTC"}, {"LC_ALL", "C"}});
  const Pass after = readPass(true);

  Comparison comparison(before, after);
  comparison.machine(machine);
  comparison.users(users, fleet);
  comparison.environments(environments, commands);
  comparison.starts(starts);
  comparison.files(lsof, comparison.userPids());
  EXPECT_GE(comparison.compared, static_cast<int>(fleet.size()));
  EXPECT_GE(comparison.environmentsCompared, 6);
  EXPECT_GE(comparison.foldersCompared, 6);
  EXPECT_EQ(comparison.portsFound, 2u);  // the two listeners'
  std::printf("compared %d processes, %d environments, %d folders, %zu ports\n", comparison.compared,
              comparison.environmentsCompared, comparison.foldersCompared, comparison.portsFound);
}

}  // namespace
