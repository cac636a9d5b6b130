#include "discovery/scanner.h"

#include "common/json.h"
#include "common/text.h"
#include "discovery/scan_tables.h"
#include "fakes/fake_processes.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <new>
#include <set>
#include <system_error>
#include <thread>

namespace {

namespace fs = std::filesystem;

// A throwaway home folder for session records and transcripts, removed with everything in it.
struct TempHome {
  std::string path;

  TempHome() {
    std::string pattern = (fs::temp_directory_path() / "tavlin-sessions-XXXXXX").string();
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "no temporary folder";
    path = pattern;
  }
  ~TempHome() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }

  void write(const std::string& relative, const std::string& content) const {
    fs::path file = fs::path(path) / relative;
    fs::create_directories(file.parent_path());
    std::ofstream(file) << content;
  }
};

// A fake machine: its process table, and a home folder with session records and transcripts.
struct FakeSystem {
  TempHome home;
  FakeProcesses machine;
  std::shared_ptr<SessionInfo::Cache> cache = std::make_shared<SessionInfo::Cache>(home.path);

  // The machine's, or other measures of its processes, with the transcripts under the home folder.
  Scanner::Services services(Scanner::Measures* measures = nullptr) {
    return Scanner::Services{machine, measures ? *measures : machine, *cache, machine, nullptr, 1, 0, 4321, home.path,
                             {}};
  }

  FakeProcess& claude(std::int32_t pid, std::int32_t ppid, std::int64_t age, const std::string& name = "claude") {
    machine.processes.push_back(FakeProcess(pid, name).parent(ppid).age(age));
    return machine.processes.back();
  }

  // A record whose start is that of the process holding its pid, unless it names another.
  void record(std::int32_t pid, json::Value record) const {
    if (record.is_object() && !record.contains("procStart")) {
      for (const FakeProcess& process : machine.processes)
        if (process.pid == pid) record["procStart"] = decimal(FakeProcesses::startTicks(process));
    }
    home.write(".claude/sessions/" + decimal(pid) + ".json", json::dump(record));
  }

  void transcript(const std::string& folder, const std::string& sessionID, const std::string& lines) const {
    home.write(".claude/projects/" + SessionInfo::folderName(home.path + "/" + folder) + "/" + sessionID +
                   ".jsonl",
               lines);
  }

  std::vector<RunningSession> sessions(const std::vector<Proc>& procs = {}) {
    return Scanner::sessions(procs, services());
  }
};

Proc scanned(std::int32_t pid, const std::string& session, bool alive, std::int64_t age) {
  Proc proc;
  proc.pid = pid;
  proc.sessionID = session;
  proc.sessionAlive = alive;
  proc.age = age;
  return proc;
}

std::vector<std::int32_t> pidsOf(const std::vector<RunningSession>& sessions) {
  std::vector<std::int32_t> pids;
  for (const RunningSession& session : sessions) pids.push_back(session.process.pid);
  return pids;
}

std::vector<std::int32_t> pidsOf(const std::vector<Proc>& procs) {
  std::vector<std::int32_t> pids;
  for (const Proc& proc : procs) pids.push_back(proc.pid);
  return pids;
}

TEST(ScannerSessions, EveryFieldOfASessionWithARecordAndATranscript) {
  FakeSystem system;
  const std::string id = "5f0c1d2e-0000-4000-8000-everyfield001";
  system.claude(4242, 100, 86405).runs("claude --resume x  ").uses(123456);
  system.record(4242, {{"sessionId", id},
                       {"cwd", system.home.path + "/code/shop"},
                       {"status", "idle"},
                       {"statusUpdatedAt", 1700000000123}});
  system.transcript("code/shop", id,
                    R"({"type":"user","message":"hi"})" "\n"
                    R"({"type":"ai-title","aiTitle":"Fix the cart","sessionId":"x"})" "\n");

  auto sessions = system.sessions({
      scanned(1, id, true, 60),        // just old enough
      scanned(2, id, true, 59),        // still settling
      scanned(3, "other", true, 600),  // another session
      scanned(4, id, false, 600),      // a leftover of a closed run of the same ID
      scanned(5, id, true, 3600),
  });
  ASSERT_EQ(sessions.size(), 1u);
  const RunningSession& session = sessions[0];

  Proc expected;
  expected.pid = 4242;
  expected.ppid = 100;
  expected.age = 86405;
  expected.sessionID = id;
  expected.sessionAlive = true;
  expected.command = "claude --resume x";
  expected.cwd = system.home.path + "/code/shop";
  expected.memory = 123456;
  expected.startTicks = 91'359'500;  // 86,405 seconds before the table's clock
  EXPECT_EQ(session.process, expected);

  EXPECT_EQ(session.sessionID, id);
  EXPECT_EQ(session.project, "code-shop");
  EXPECT_EQ(session.title, "Fix the cart");
  EXPECT_EQ(session.status, RunningSession::Status::idle());
  EXPECT_EQ(session.statusSince, TimeStamp(std::chrono::milliseconds(1700000000123)));
  EXPECT_EQ(pidsOf(session.procs), (std::vector<std::int32_t>{1, 5}));
  EXPECT_EQ(system.machine.tableReads, 1);
  EXPECT_TRUE(system.machine.environmentsRead.empty());
}

TEST(ScannerSessions, OnlyTopLevelClaudeProcessesInPidOrder) {
  FakeSystem system;
  system.claude(14, 1, 10, "/opt/tools/claude");  // known by its last path component
  system.claude(10, 1, 60);
  system.claude(11, 10, 30);  // started by a claude: part of that session
  system.claude(12, 10, 30, "bash");
  system.claude(13, 12, 20);  // its grandparent is a claude, its parent a shell: listed
  system.claude(15, 1, 20, "claude-dev");
  system.claude(16, 1, 20).other();
  auto sessions = system.sessions();
  EXPECT_EQ(pidsOf(sessions), (std::vector<std::int32_t>{10, 13, 14}));
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[0].process.age, 60);
  EXPECT_EQ(sessions[2].process.age, 10);
  EXPECT_EQ(sessions[1].process.ppid, 12);
}

// Killed, and never reaped by its parent: ps still lists it by its name, with its record left behind.
TEST(ScannerSessions, AZombieClaudeIsNoSession) {
  FakeSystem system;
  system.claude(20, 1, 300).zombie();
  system.claude(21, 1, 300);
  system.record(20, {{"sessionId", "ended"}});
  EXPECT_EQ(pidsOf(system.sessions({scanned(7, "ended", true, 600)})), (std::vector<std::int32_t>{21}));
}

TEST(ScannerSessions, StatusAndItsTimeFromTheRecord) {
  struct Case {
    json::Value status;            // null: key left out
    json::Value updatedAt;         // null: key left out
    RunningSession::Status expected;
    std::optional<std::int64_t> sinceMs;
  };
  const std::vector<Case> cases = {
      {"busy", 2500, RunningSession::Status::busy(), 2500},
      {"idle", "1700000000123", RunningSession::Status::idle(), 1700000000123},
      {"Busy", "2.5e3", RunningSession::Status::other("Busy"), 2500},
      {"", "soon", RunningSession::Status::other(""), std::nullopt},
      {"shell", true, RunningSession::Status::other("shell"), std::nullopt},
      {5, nullptr, RunningSession::Status::unknown(), std::nullopt},
      {nullptr, -1500, RunningSession::Status::unknown(), -1500},
      {"idle", 1e300, RunningSession::Status::idle(), std::nullopt},  // beyond any clock
  };
  FakeSystem system;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const std::int32_t pid = 200 + static_cast<std::int32_t>(i);
    system.claude(pid, 1, 300);
    json::Value record = {{"cwd", "/w"}};
    if (!cases[i].status.is_null()) record["status"] = cases[i].status;
    if (!cases[i].updatedAt.is_null()) record["statusUpdatedAt"] = cases[i].updatedAt;
    system.record(pid, record);
  }
  auto sessions = system.sessions();
  ASSERT_EQ(sessions.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE("case " + std::to_string(i));
    EXPECT_EQ(sessions[i].status, cases[i].expected);
    std::optional<TimeStamp> since;
    if (cases[i].sinceMs) since = TimeStamp(std::chrono::milliseconds(*cases[i].sinceMs));
    EXPECT_EQ(sessions[i].statusSince, since);
  }
}

// Read again before an automatic ending: a session counts as unchanged only while its record says
// what the listing said.
TEST(ScannerSessions, UnchangedWhileTheRecordSaysWhatTheListingSaid) {
  FakeSystem system;
  const json::Value idle = {{"sessionId", "s"}, {"status", "idle"}, {"statusUpdatedAt", 1700000000000}};
  for (std::int32_t pid = 40; pid <= 45; ++pid) {
    system.claude(pid, 1, 300);
    system.record(pid, idle);
  }
  const std::vector<RunningSession> listed = system.sessions();
  ASSERT_EQ(listed.size(), 6u);
  json::Value busy = idle, later = idle, other = idle;
  busy["status"] = "busy";
  later["statusUpdatedAt"] = 1700000000001;
  other["sessionId"] = "t";
  system.record(41, busy);
  system.record(42, later);
  system.record(43, other);
  std::filesystem::remove(system.home.path + "/.claude/sessions/44.json");
  json::Value stale = idle;
  stale["procStart"] = "1";  // another process's
  system.record(45, stale);
  EXPECT_EQ(pidsOf(Scanner::unchanged(listed, system.services())), std::vector<std::int32_t>{40});
}

TEST(ScannerSessions, ProjectFallsBackToTheWorkingFolderThenToClaudeCode) {
  FakeSystem system;
  for (std::int32_t pid = 30; pid <= 34; ++pid) system.claude(pid, 1, 300);
  system.record(30, {{"sessionId", "no-transcript-30"}, {"cwd", "/work/shop/"}});
  system.record(31, {{"sessionId", "no-transcript-31"}});
  system.record(32, {{"cwd", "/work/garden"}});           // no session ID at all
  system.record(33, {{"sessionId", "untitled-33"}, {"cwd", 7}});
  system.record(34, {{"sessionId", "../escape"}, {"cwd", "/work/safe"}});
  system.transcript("code/untitled", "untitled-33", R"({"type":"user"})" "\n");
  // A session ID that is a path must not reach a transcript outside the projects folder.
  system.home.write(".claude/projects/escape.jsonl", R"({"type":"ai-title","aiTitle":"stolen"})" "\n");

  auto sessions = system.sessions();
  ASSERT_EQ(sessions.size(), 5u);
  EXPECT_EQ(sessions[0].project, "shop");
  EXPECT_EQ(sessions[0].title, std::nullopt);
  EXPECT_EQ(sessions[1].project, "Claude Code");
  EXPECT_EQ(sessions[2].project, "garden");
  EXPECT_EQ(sessions[2].sessionID, std::nullopt);
  EXPECT_EQ(sessions[2].process.sessionID, "no-session");
  EXPECT_EQ(sessions[2].process.cwd, "/work/garden");
  EXPECT_EQ(sessions[3].project, "code-untitled");
  EXPECT_EQ(sessions[3].title, std::nullopt);
  EXPECT_EQ(sessions[3].process.cwd, "");
  EXPECT_EQ(sessions[4].project, "safe");
  EXPECT_EQ(sessions[4].title, std::nullopt);
}

TEST(ScannerSessions, WithoutAnAcceptedRecordASessionStillShows) {
  FakeSystem system;
  for (std::int32_t pid = 40; pid <= 42; ++pid) system.claude(pid, 1, 600);
  // 40 has no record; 41's belongs to an earlier process with the same pid; 42's is not an object.
  system.record(41, {{"sessionId", "stale"}, {"cwd", "/w/old"}, {"status", "busy"}, {"procStart", "12345"}});
  system.home.write(".claude/sessions/42.json", "[\"sessionId\"]");

  // Live processes without a session must not be handed to sessions that have no ID either.
  auto sessions = system.sessions({scanned(7, "no-session", true, 600), scanned(8, "stale", true, 600)});
  ASSERT_EQ(sessions.size(), 3u);
  for (const RunningSession& session : sessions) {
    SCOPED_TRACE(session.process.pid);
    EXPECT_EQ(session.sessionID, std::nullopt);
    EXPECT_EQ(session.project, "Claude Code");
    EXPECT_EQ(session.title, std::nullopt);
    EXPECT_EQ(session.status, RunningSession::Status::unknown());
    EXPECT_EQ(session.statusSince, std::nullopt);
    EXPECT_TRUE(session.procs.empty());
    EXPECT_EQ(session.process.sessionID, "no-session");
    EXPECT_EQ(session.process.cwd, "");
    EXPECT_EQ(session.process.age, 600);
  }
}

TEST(ScannerSessions, CommandLinesAsListingsShowThem) {
  FakeSystem system;
  system.claude(50, 1, 5).runs("claude  --model opus\t ");
  system.claude(51, 1, 5).runs(std::string("claude\0--print\0\0", 16));
  system.claude(52, 1, 5);
  auto sessions = system.sessions();
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[0].process.command, "claude  --model opus?");
  EXPECT_EQ(sessions[1].process.command, "claude --print");
  EXPECT_EQ(sessions[2].process.command, "claude");
  EXPECT_EQ(sessions[0].process.memory, 0u);  // footprint unreadable
}

// One look walks the table once and gives the open sessions of that same table, the same as a
// listing that reads a table of its own, and the working folder of a session without an ID.
TEST(Observation, OneWalkGivesProcessesSessionsAndUnnamedFolders) {
  FakeSystem system;
  system.claude(70, 1, 600).runs("claude --resume");
  system.claude(71, 70, 60);  // a subagent
  system.claude(72, 1, 60).zombie();
  system.claude(73, 1, 60).in("/w/unnamed");
  system.claude(74, 1, 60);  // no record and no readable folder
  system.machine.processes.push_back(FakeProcess(80, "node").parent(70).age(120).env("CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=s70 CLAUDE_PID=70"));
  system.record(70, {{"sessionId", "s70"}, {"cwd", "/w"}});
  const Scanner::Services services = system.services();

  const Observation observation = Scanner::observe(services);
  EXPECT_EQ(system.machine.tableReads, 1);
  EXPECT_EQ(observation.failure, std::nullopt);
  ASSERT_EQ(pidsOf(observation.procs), (std::vector<std::int32_t>{80}));
  ASSERT_EQ(pidsOf(observation.sessions), (std::vector<std::int32_t>{70, 73, 74}));
  EXPECT_EQ(observation.sessions, Scanner::sessions(observation.procs, services));
  EXPECT_EQ(observation.sessions[0].sessionID, "s70");
  EXPECT_EQ(pidsOf(observation.sessions[0].procs), (std::vector<std::int32_t>{80}));
  EXPECT_EQ(observation.unnamedFolders, std::vector<std::string>{"/w/unnamed"});
}

// A table that could not be read whole is a failed look, never an empty one, and the watcher
// keeps what it knew.
TEST(Observation, ATableThatFailedIsAFailedLook) {
  const struct {
    const char* name;
    bool unreadable;
    std::optional<std::string> cutShort;
    std::string reason;
  } cases[] = {
      {"unreadable", true, std::nullopt, "the process table cannot be read"},
      {"cut short", false, "no file descriptor left", "no file descriptor left"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.claude(70, 1, 600);
    system.machine.processes.push_back(
        FakeProcess(80, "node").parent(1).age(120).env("CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=s70"));
    system.machine.tableUnreadable = row.unreadable;
    system.machine.tableFailure = row.cutShort;
    const Observation observation = Scanner::observe(system.services());
    EXPECT_EQ(observation.failure, row.reason);
    EXPECT_TRUE(observation.procs.empty());
    EXPECT_TRUE(observation.sessions.empty());
    EXPECT_EQ(system.machine.settles, 0);
    EXPECT_EQ(system.machine.watches, 0);
  }
}

// A walk that runs out of threads (a probe of a working folder that cannot start) or of memory
// saw part of the table: a failed look with its reason, never the processes without what it
// could not ask.
TEST(Observation, AWalkCutShortIsAFailedLook) {
  const struct {
    const char* name;
    std::function<std::optional<Worktree>(const std::string&)> worktree;
    std::string reason;
  } cases[] = {
      {"no thread",
       [](const std::string&) -> std::optional<Worktree> {
         throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
       },
       "no thread could be started"},
      {"no memory", [](const std::string&) -> std::optional<Worktree> { throw std::bad_alloc(); }, "out of memory"},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    FakeSystem system;
    system.claude(70, 1, 600);
    system.machine.processes.push_back(
        FakeProcess(80, "node").parent(70).age(120).in("/w").env("CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=s70"));
    // The machine's measures, but for the worktree lookup, which runs out.
    struct RunningOut final : Scanner::Measures {
      FakeProcesses& machine;
      const std::function<std::optional<Worktree>(const std::string&)>& lookup;
      RunningOut(FakeProcesses& of, const std::function<std::optional<Worktree>(const std::string&)>& worktree)
          : machine(of), lookup(worktree) {}
      std::uint64_t footprint(std::int32_t pid) override { return machine.footprint(pid); }
      std::string workingFolder(std::int32_t pid) override { return machine.workingFolder(pid); }
      platform::ListeningSockets listening() override { return machine.listening(); }
      std::vector<std::uint64_t> socketInodes(std::int32_t pid) override { return machine.socketInodes(pid); }
      std::optional<Worktree> worktree(const std::string& folder) override { return lookup(folder); }
    } measures(system.machine, row.worktree);
    const Observation observation = Scanner::observe(system.services(&measures));
    EXPECT_EQ(observation.failure, row.reason);
    EXPECT_TRUE(observation.procs.empty());
    EXPECT_TRUE(observation.sessions.empty());
  }
}

TEST(ScannerSessions, NoClaudeProcessMeansNoSessions) {
  FakeSystem system;
  system.claude(60, 1, 5, "bash");
  system.claude(61, 60, 5, "claude-code");
  system.record(61, {{"sessionId", "s"}});
  EXPECT_TRUE(system.sessions({scanned(62, "s", true, 600)}).empty());
  EXPECT_EQ(system.machine.tableReads, 1);

  FakeSystem failed;  // the table could not be read
  failed.machine.tableUnreadable = true;
  EXPECT_TRUE(failed.sessions().empty());
}

}  // namespace
