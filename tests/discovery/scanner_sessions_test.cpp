#include "discovery/scanner.h"

#include "common/text.h"
#include "discovery/scan_tables.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>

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

// One row of the user's process table as the session listing sees it.
struct Row {
  std::int32_t pid;
  std::int32_t ppid;
  std::string elapsed;
  std::string name;  // the command-name column
};

constexpr const char* kStart = "Mon Mar  4 09:15:02 2024";

// A fake machine: answers the three ps runs from its tables and remembers every run.
struct FakeSystem {
  TempHome home;
  std::vector<Row> rows;
  std::vector<std::string> rawRows;             // extra lines of the first listing, as printed
  std::vector<std::string> commandOutput;       // the whole-command listing, line by line
  std::map<std::int32_t, std::uint64_t> memory;
  std::map<std::int32_t, std::uint64_t> ticks;  // start times in /proc
  std::set<std::int32_t> zombies;  // ended, not reaped by their parent
  std::vector<std::vector<std::string>> runs;
  std::shared_ptr<SessionInfo::Cache> cache = std::make_shared<SessionInfo::Cache>(home.path);

  Scanner::Services services() {
    Scanner::Services services;
    services.ownPid = 1;
    services.userId = 4321;
    services.home = home.path;
    services.run = [this](const std::string& program, const std::vector<std::string>& arguments,
                          const Shell::Environment&) { return run(program, arguments); };
    services.footprint = [this](std::int32_t pid) { return memory.count(pid) ? memory.at(pid) : 0; };
    services.startTicks = [this](std::int32_t pid) {
      return ticks.count(pid) ? std::optional<std::uint64_t>(ticks.at(pid)) : std::nullopt;
    };
    services.state = [this](std::int32_t pid) {
      return std::optional<platform::ProcessState>({"claude", zombies.count(pid) ? 'Z' : 'S'});
    };
    auto shared = cache;
    services.lookup = [shared](const std::string& sessionID) { return shared->lookup(sessionID); };
    return services;
  }

  std::string run(const std::string& program, const std::vector<std::string>& arguments) {
    std::vector<std::string> run{program};
    run.insert(run.end(), arguments.begin(), arguments.end());
    runs.push_back(run);
    std::string out;
    if (arguments.front() == "-U") {
      for (const Row& row : rows)
        out += "  " + decimal(row.pid) + " " + decimal(row.ppid) + "  " + row.elapsed + " " + row.name + "\n";
      for (const std::string& line : rawRows) out += line + "\n";
    } else if (arguments.front() == "ww") {
      for (const std::string& line : commandOutput) out += line + "\n";
    } else if (arguments.back() == "pid=,lstart=") {
      for (const Row& row : rows) out += decimal(row.pid) + " " + kStart + "\n";
    }
    return out;
  }

  void record(std::int32_t pid, json::Value record) const {
    if (record.is_object() && !record.contains("procStart")) record["procStart"] = kStart;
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
  system.rows = {{4242, 100, "1-00:00:05", "claude"}};
  system.commandOutput = {"4242   claude --resume x  "};
  system.memory[4242] = 123456;
  system.ticks[4242] = 40714;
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
  expected.startTicks = 40714;
  EXPECT_EQ(session.process, expected);

  EXPECT_EQ(session.sessionID, id);
  EXPECT_EQ(session.project, "code-shop");
  EXPECT_EQ(session.title, "Fix the cart");
  EXPECT_EQ(session.status, RunningSession::Status::idle());
  EXPECT_EQ(session.statusSince, TimeStamp(std::chrono::milliseconds(1700000000123)));
  EXPECT_EQ(pidsOf(session.procs), (std::vector<std::int32_t>{1, 5}));

  // The listing of the user's processes, then the command lines of the sessions found.
  ASSERT_GE(system.runs.size(), 2u);
  EXPECT_EQ(system.runs[0], (std::vector<std::string>{"/bin/ps", "-U", "4321", "-o", "pid=,ppid=,etime=,comm="}));
  EXPECT_EQ(system.runs[1], (std::vector<std::string>{"/bin/ps", "ww", "-p", "4242", "-o", "pid=,command="}));
}

TEST(ScannerSessions, OnlyTopLevelClaudeProcessesInListingOrder) {
  FakeSystem system;
  system.rows = {
      {14, 1, "00:10", "/opt/tools/claude"},  // known by its last path component
      {10, 1, "01:00", "claude"},
      {11, 10, "00:30", "claude"},  // started by a claude: part of that session
      {12, 10, "00:30", "bash"},
      {13, 12, "00:20", "claude"},  // its grandparent is a claude, its parent a shell: listed
      {15, 1, "00:20", "claude-dev"},
  };
  system.rawRows = {"x 1 00:01 claude", "99999999999 1 00:01 claude", "16 1 00:01", " +17  -1  00:01  claude",
                    "18 2147483648 00:01 claude"};
  auto sessions = system.sessions();
  EXPECT_EQ(pidsOf(sessions), (std::vector<std::int32_t>{14, 10, 13, 17}));
  ASSERT_EQ(sessions.size(), 4u);
  EXPECT_EQ(sessions[0].process.age, 10);
  EXPECT_EQ(sessions[1].process.age, 60);
  EXPECT_EQ(sessions[3].process.ppid, -1);
  ASSERT_GE(system.runs.size(), 2u);
  EXPECT_EQ(system.runs[1], (std::vector<std::string>{"/bin/ps", "ww", "-p", "14,10,13,17", "-o", "pid=,command="}));
}

// Killed, and never reaped by its parent: ps still lists it by its name, with its record left behind.
TEST(ScannerSessions, AZombieClaudeIsNoSession) {
  FakeSystem system;
  system.rows = {{20, 1, "05:00", "claude"}, {21, 1, "05:00", "claude"}};
  system.zombies = {20};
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
    system.rows.push_back({pid, 1, "05:00", "claude"});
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

TEST(ScannerSessions, ProjectFallsBackToTheWorkingFolderThenToClaudeCode) {
  FakeSystem system;
  system.rows = {{30, 1, "05:00", "claude"}, {31, 1, "05:00", "claude"}, {32, 1, "05:00", "claude"},
                 {33, 1, "05:00", "claude"}, {34, 1, "05:00", "claude"}};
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
  system.rows = {{40, 1, "10:00", "claude"}, {41, 1, "10:00", "claude"}, {42, 1, "10:00", "claude"}};
  // 40 has no record; 41's belongs to an earlier process with the same pid; 42's is not an object.
  system.record(41, {{"sessionId", "stale"}, {"cwd", "/w/old"}, {"status", "busy"}, {"procStart", "Sun Jan  1 00:00:00 2023"}});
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

TEST(ScannerSessions, CommandLinesFromTheSecondListingOrClaude) {
  FakeSystem system;
  system.rows = {{50, 1, "00:05", "claude"}, {51, 1, "00:05", "claude"}, {52, 1, "00:05", "claude"}};
  system.commandOutput = {"50 claude --old", "50   claude  --model opus\t", "x claude --bad", "52"};
  auto sessions = system.sessions();
  ASSERT_EQ(sessions.size(), 3u);
  EXPECT_EQ(sessions[0].process.command, "claude  --model opus");  // a later line replaces
  EXPECT_EQ(sessions[1].process.command, "claude");                 // not listed
  EXPECT_EQ(sessions[2].process.command, "claude");                 // listed without a command
  EXPECT_EQ(sessions[0].process.memory, 0u);                        // footprint unreadable
}

TEST(ScannerSessions, NoClaudeProcessMeansOnePsRunAndNoSessions) {
  FakeSystem system;
  system.rows = {{60, 1, "00:05", "bash"}, {61, 60, "00:05", "claude-code"}};
  system.record(61, {{"sessionId", "s"}});
  EXPECT_TRUE(system.sessions({scanned(62, "s", true, 600)}).empty());
  EXPECT_EQ(system.runs.size(), 1u);

  FakeSystem failed;  // ps could not start: empty output
  EXPECT_TRUE(failed.sessions().empty());
  EXPECT_EQ(failed.runs.size(), 1u);
}

}  // namespace
