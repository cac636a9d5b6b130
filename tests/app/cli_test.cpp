// The command line's process words on a made-up world: the exact text of the listing, the kill
// lines and the error lines with their exit statuses.
#include "cli_harness.h"
#include "support/sizes.h"

#include <gtest/gtest.h>

namespace {
// A listing shows a session id cut to its first eight characters, here abcdef12.
const std::string kShop = "abcdef12-3456-4789-8abc-def012345678";
const std::string kApi = "5150f00d-0000-4000-8000-00000000a1b2";
// Its newline falls within the first eight characters and prints as a space: "0dd 0dd0".
const std::string kOdd = "0dd\n0dd0-0000-4000-8000-000000000000";
// U+202E counts as one character, so the eight-character cut ends at the last "d" and prints
// "b1d<U+202E>1d1d".
const std::string kBidi = "b1d\u202E1d1d-0000-4000-8000-000000000000";
const std::string kHidden = "h1d\u200Bd3n0-0000-4000-8000-000000000000";

Proc withPorts(Proc proc, std::vector<std::string> ports) {
  // Ports print in the order given, each after a colon, as ":3000 :5173".
  proc.ports = std::move(ports);
  return proc;
}
Proc withHelpers(Proc proc, int count) {
  // Helper pids are the parent's plus 1000 plus the index, so 201 gets 1201 and 1202; only their
  // count shows, as "(+2 helpers)".
  for (int i = 0; i < count; ++i) proc.helpers.push_back({proc.pid + 1000 + i, "helper", std::nullopt});
  return proc;
}
Proc inWorktree(Proc proc, std::string name, std::optional<std::string> branch, bool missing) {
  // A missing folder adds "(folder gone)". A branch named "worktree-" plus the worktree's name is
  // left off the line, so lint prints without "on".
  proc.worktree = Worktree{"/work/api/.claude/worktrees/" + name, name, std::move(branch), "/work/api", missing};
  return proc;
}

RunningSession session(std::int32_t pid, RunningSession::Status status, std::optional<std::string> title,
                       std::vector<Proc> procs = {}) {
  RunningSession running;
  // Each session's own process has been open 7200 s and uses 100 MiB, giving "open 2h" and "100
  // MB". Its procs add to that memory and count as "bg", so session 300 with 3 MiB more shows 103
  // MB and 1 bg.
  running.process = makeProc(pid, kShop, true, 7200, 100 * kMiB, "claude");
  running.sessionID = kShop;
  running.project = "shop";
  running.title = std::move(title);
  running.status = std::move(status);
  running.procs = std::move(procs);
  return running;
}

// name labels the case, procs are the scanned processes, sessions the open ones, and expected is
// the whole standard output.
struct ListingCase {
  std::string name;
  std::vector<Proc> procs;
  std::vector<RunningSession> sessions;
  std::string expected;
};

// The case's name stands for it in test names, which would otherwise hold its bytes.
void PrintTo(const ListingCase& listing, std::ostream* out) { *out << listing.name; }

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, PrintsExactly) {
  CliWorld world;
  // The operands after --list are ignored, and one scan feeds the whole listing.
  world.procs = GetParam().procs;
  world.running = GetParam().sessions;
  // looks maps each session id to its project and title. kApi has no title, which prints as "-".
  // The odd ids' entries carry controls, direction characters, invisible characters and bad bytes,
  // which the cases expect as spaces, marks or escapes.
  world.looks = {{kShop, {"shop", "Fix the cart"}},
                 {kApi, {"api", std::nullopt}},
                 {kOdd, {"sh\nop", "Fix\x1b]0;owned\x07 \u0085it\x7f"}},
                 {kBidi, {"sh\u202Eop", "Fix \u2067the\u2069 cart\u200F"}},
                 {kHidden, {"sh\xffop\xe2\x80", "Fix\u2028the cart\u2029 \U0001F468\u200D\U0001F469"}}};
  const CliWorld::Result result = world.run({"--list", "extra", "operands"});
  EXPECT_EQ(result.out, GetParam().expected);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(world.scans, 1);
}

// 59 characters, then CJK characters of three bytes each: the 60th character ends at byte 62.
const std::string kLong = "echo " + std::string(54, 'a') + "\u65e5\u672c\u8a9e";

// statusSince is set the given number of seconds before 1'700'000'000 s, and idleFor(300) lists as
// "idle 5m"; a session built by session() alone shows "idle ?".
RunningSession idleFor(std::int64_t seconds) {
  RunningSession running = session(302, RunningSession::Status::idle(), std::nullopt);
  running.statusSince = TimeStamp(std::chrono::seconds(1'700'000'000 - seconds));
  return running;
}

// Ages: 3700 s prints 1h, 90000 s prints 1d and 61 s prints 1m. Orphan memory: 5 MiB plus 0 prints
// "5 MB", 2 MiB plus 512 KiB prints "2 MB", a lone 512 KiB prints "<1 MB" and a zero total a dash.
// "/bin/sleep 600" prints as "sleep 600". A five-character id prints whole, next to "unknown
// project". kLong keeps "echo ", 54 a's and only its first CJK character, the sixtieth. busy
// prints "working".
INSTANTIATE_TEST_SUITE_P(
    Golden, Listing,
    ::testing::Values(
        ListingCase{"ZeroScan", {}, {}, "orphans: 0, \u2013\nlive: 0\nsessions: 0\n"},
        ListingCase{"LeftoversWithTitlePortsAndHelpers",
                    {withHelpers(withPorts(makeProc(201, kShop, false, 3700, 5 * kMiB, "node vite --port 5173"),
                                           {"3000", "5173"}),
                                 2),
                     withHelpers(makeProc(202, kShop, false, 30, 0, "/bin/sleep 600"), 1)},
                    {},
                    "orphans: 2, 5 MB\n"
                    "  shop \u00b7 abcdef12 \u00b7 Fix the cart\n"
                    "    201\t1h\t5 MB\t:3000 :5173\tnode vite --port 5173 (+2 helpers)\n"
                    "    202\t30s\t\u2013\t\tsleep 600 (+1 helpers)\n"
                    "live: 0\nsessions: 0\n"},
        ListingCase{"WorktreesWithoutTitleOneOfThemGone",
                    {inWorktree(makeProc(301, kApi, false, 90000, 2 * kMiB, "make watch"), "fix", "feature/x", true),
                     inWorktree(makeProc(302, kApi, false, 61, 512 * 1024, "npm test"), "lint", "worktree-lint", false)},
                    {},
                    "orphans: 2, 2 MB\n"
                    "  api \u00b7 5150f00d \u00b7 - \u00b7 worktree fix on feature/x (folder gone)\n"
                    "    301\t1d\t2 MB\t\tmake watch\n"
                    "  api \u00b7 5150f00d \u00b7 - \u00b7 worktree lint\n"
                    "    302\t1m\t<1 MB\t\tnpm test\n"
                    "live: 0\nsessions: 0\n"},
        ListingCase{"ShortSessionIDAndCommandCutAtTheSixtiethCharacter",
                    {makeProc(401, "12345", false, 5, 0, kLong)},
                    {},
                    "orphans: 1, \u2013\n"
                    "  unknown project \u00b7 12345 \u00b7 -\n"
                    "    401\t5s\t\u2013\t\techo " + std::string(54, 'a') + "\u65e5\n"
                    "live: 0\nsessions: 0\n"},
        ListingCase{"LiveProcessesAndEverySessionStatus",
                    {makeProc(210, kShop, true, 600, 3 * kMiB, "vite")},
                    {session(300, RunningSession::Status::busy(), "Fix the cart",
                             {makeProc(210, kShop, true, 600, 3 * kMiB, "vite")}),
                     idleFor(300), session(303, RunningSession::Status::idle(), std::nullopt),
                     session(304, RunningSession::Status::unknown(), "Tidy up"),
                     session(305, RunningSession::Status::other("shell"), std::nullopt)},
                    "orphans: 0, \u2013\n"
                    "live: 1\n"
                    "  shop \u00b7 abcdef12 \u00b7 Fix the cart\n"
                    "    210\t10m\t3 MB\t\tvite\n"
                    "sessions: 5\n"
                    "  300\tworking\topen 2h\t103 MB\t1 bg\tFix the cart\n"
                    "  302\tidle 5m\topen 2h\t100 MB\t0 bg\tshop\n"
                    "  303\tidle ?\topen 2h\t100 MB\t0 bg\tshop\n"
                    "  304\tunknown\topen 2h\t100 MB\t0 bg\tTidy up\n"
                    "  305\tshell\topen 2h\t100 MB\t0 bg\tshop\n"},
        // C0, DEL and C1 characters from outside print as spaces: one line each. A lone 0x9B is no
        // character and prints escaped.
        ListingCase{"ControlCharactersPrintAsSpaces",
                    {withPorts(makeProc(501, kOdd, false, 5, 0, "node\tdev\r\n\x1b[2J\xc2\x9b\x9b"), {"80\n"})},
                    {session(502, RunningSession::Status::other("shell\n"), "T\x1bitle")},
                    "orphans: 1, \u2013\n"
                    "  sh op \u00b7 0dd 0dd0 \u00b7 Fix ]0;owned   it \n"
                    "    501\t5s\t\u2013\t:80 \tnode dev   [2J \\x9b\n"
                    "live: 0\nsessions: 1\n"
                    "  502\tshell \topen 2h\t100 MB\t0 bg\tT itle\n"},
        // Direction controls from outside print as marks, so that no name reorders its line. A
        // command is cut at its own sixtieth character before the marks go in.
        ListingCase{"DirectionControlsPrintAsMarks",
                    {inWorktree(makeProc(601, kBidi, false, 50, 0, "cat \u202Etxt.exe\u2066"), "fix\u202Egnp",
                                "feat\u061C", false),
                     inWorktree(makeProc(602, kBidi, false, 5, 0, "echo " + std::string(54, 'a') + "\u202Ezz"),
                                "fix\u202Egnp", "feat\u061C", false)},
                    {session(603, RunningSession::Status::other("idle\u202E"), "T\u2068itle\u200E")},
                    "orphans: 2, \u2013\n"
                    "  sh<U+202E>op \u00b7 b1d<U+202E>1d1d \u00b7 Fix <U+2067>the<U+2069> cart<U+200F> \u00b7 "
                    "worktree fix<U+202E>gnp on feat<U+061C>\n"
                    "    601\t50s\t\u2013\t\tcat <U+202E>txt.exe<U+2066>\n"
                    "    602\t5s\t\u2013\t\techo " + std::string(54, 'a') + "<U+202E>\n"
                    "live: 0\nsessions: 1\n"
                    "  603\tidle<U+202E>\topen 2h\t100 MB\t0 bg\tT<U+2068>itle<U+200E>\n"},
        // Line separators and characters of no width print as marks too, so that "agent-z" and
        // "agent-" U+200B "z" are told apart; a joiner inside an emoji sequence is part of the
        // text. Bytes that are not UTF-8 print escaped in every column.
        ListingCase{"InvisibleCharactersPrintAsMarksAndBadBytesEscaped",
                    {inWorktree(makeProc(701, kHidden, false, 5, 0, "git -C agent-\u200Bz \xfe\u2060x"), "agent-\u200Bz",
                                "f\xc3", false)},
                    {session(702, RunningSession::Status::other("idle\uFEFF"), "cart\u00AD \xed\xa0\x80")},
                    "orphans: 1, \u2013\n"
                    "  sh\\xffop\\xe2\\x80 \u00b7 h1d<U+200B>d3n0 \u00b7 Fix<U+2028>the cart<U+2029> "
                    "\U0001F468\u200D\U0001F469 \u00b7 worktree agent-<U+200B>z on f\\xc3\n"
                    "    701\t5s\t\u2013\t\tgit -C agent-<U+200B>z \\xfe<U+2060>x\n"
                    "live: 0\nsessions: 1\n"
                    "  702\tidle<U+FEFF>\topen 2h\t100 MB\t0 bg\tcart<U+00AD> \\xed\\xa0\\x80\n"}),
    [](const ::testing::TestParamInfo<ListingCase>& test) { return test.param.name; });

// Orphan 201 holds 5 MiB. Session 300's own process is also among the scanned processes, and its
// session lists children 211 with 2 MiB and 212 with none.
class Kill : public ::testing::Test {
 protected:
  CliWorld world;
  void SetUp() override {
    world.procs = {makeProc(201, kShop, false, 100, 5 * kMiB, "node a"), makeProc(300, kShop, true, 100, 0, "claude")};
    world.running = {session(300, RunningSession::Status::busy(), "Fix the cart",
                              {makeProc(211, kShop, true, 100, 2 * kMiB, "x"), makeProc(212, kShop, true, 100, 0, "y")})};
  }
};

TEST_F(Kill, SaysHowTheProcessWent) {
  struct Case {
    std::string operand;
    std::set<std::int32_t> needsKill, survivors, alreadyGone;
    std::string expected;
  };
  // needsKill marks pids that outlast SIGTERM, survivors pids still alive at the end, and
  // alreadyGone pids gone before the signal. "+201" is read as 201. Every case records one signal
  // call for 201 with a 2 s grace.
  for (const Case& c : {Case{"201", {}, {}, {}, "pid 201: gone, freed 5 MB (exited on SIGTERM)\n"},
                        Case{"+201", {201}, {}, {}, "pid 201: gone, freed 5 MB (needed SIGKILL)\n"},
                        Case{"201", {201}, {201}, {}, "pid 201: STILL RUNNING (needed SIGKILL)\n"},
                        Case{"201", {}, {201}, {}, "pid 201: STILL RUNNING (exited on SIGTERM)\n"},
                        // gone before the signal, or its pid taken by another: nothing killed, nothing freed
                        Case{"201", {}, {}, {201}, "pid 201: already gone, nothing signalled\n"}}) {
    CliWorld one = world;
    one.needsKill = c.needsKill;
    one.survivors = c.survivors;
    one.alreadyGone = c.alreadyGone;
    const CliWorld::Result result = one.run({"--kill", c.operand});
    EXPECT_EQ(result.out, c.expected) << c.operand;
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(one.signalled, (std::vector<std::vector<std::int32_t>>{{201}}));
    EXPECT_EQ(one.graces, std::vector<double>{2.0});
  }
}

TEST_F(Kill, EndsASessionWithAllOfItsProcesses) {
  CliWorld survived = world;  // the session ends in world
  CliWorld::Result result = world.run({"--kill-session", "300"});
  EXPECT_EQ(result.out, "session 300: ended, freed 102 MB\n");
  EXPECT_EQ(result.status, 0);
  // The session's own pid comes first and its two children follow in one signal call; "freed 102
  // MB" is its 100 MiB plus 2 MiB plus 0.
  EXPECT_EQ(world.signalled, (std::vector<std::vector<std::int32_t>>{{300, 211, 212}}));
  EXPECT_EQ(world.graces, std::vector<double>{2.0});

  // The session's own pid surviving is enough for STILL RUNNING.
  survived.survivors = {300};
  result = survived.run({"--kill-session", "300"});
  EXPECT_EQ(result.out, "session 300: STILL RUNNING\n");
  EXPECT_EQ(result.status, 0);
}

TEST_F(Kill, ASessionThatEndedBeforeTheSignalFreedNothing) {
  world.alreadyGone = {300};
  const CliWorld::Result result = world.run({"--kill-session", "300"});
  // An ended session that needed no signal names no freed size.
  EXPECT_EQ(result.out, "session 300: already ended, nothing signalled\n");
  EXPECT_EQ(result.status, 0);
}

// A failed look is no empty machine: every word says so on standard error, prints nothing on
// standard output, acts on nothing, and ends with status 1.
TEST_F(Kill, AFailedLookIsToldOnStandardErrorWithStatusOne) {
  const std::vector<std::vector<std::string>> words = {
      {"--list"}, {"--list-after", "0"}, {"--kill", "201"}, {"--kill-session", "300"}, {"--disk"}, {"--remove", "w"}};
  for (const std::vector<std::string>& arguments : words) {
    SCOPED_TRACE(arguments.front());
    CliWorld one = world;
    // A worktree named w exists, so a refused --remove here comes from the failed look alone.
    one.worktrees = {makeItem("w", DiskItem::Kind::worktree)};
    one.lookFailure = "no file descriptor left";
    const CliWorld::Result result = one.run(arguments);
    EXPECT_EQ(result.out, "");
    // Every word, --disk and --remove included, reports the process look's failure with this same
    // line.
    EXPECT_EQ(result.err, "tavlin: could not look at the processes: no file descriptor left\n");
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(one.signalled.empty());
    EXPECT_TRUE(one.removed.empty());
  }
}

TEST_F(Kill, BadOperandsPrintTheErrorLineUnchangedAndExitWithOne) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  // 4294967497 is 2^32 + 201 and is refused, not wrapped to the orphan's pid. A leading space is
  // refused though a leading plus is read, and 201 is an orphan, not a session. An operand's
  // newline and escape byte print as spaces, and its direction character as a mark.
  for (const Case& c : {Case{{"--kill", "12a"}, "not a Claude Code process: 12a\n"},
                        Case{{"--kill"}, "not a Claude Code process: \n"},
                        Case{{"--kill", "999"}, "not a Claude Code process: 999\n"},
                        Case{{"--kill", " 201"}, "not a Claude Code process:  201\n"},
                        Case{{"--kill", "201", "202"}, "not a Claude Code process: 201 202\n"},
                        Case{{"--kill", "4294967497"}, "not a Claude Code process: 4294967497\n"},
                        Case{{"--kill-session", "201"}, "not an open Claude Code session: 201\n"},
                        Case{{"--kill-session", "300", "300"}, "not an open Claude Code session: 300 300\n"},
                        Case{{"--kill-session"}, "not an open Claude Code session: \n"},
                        Case{{"--kill", "1\n2\x1b"}, "not a Claude Code process: 1 2 \n"},
                        Case{{"--kill-session", "\u202E003"}, "not an open Claude Code session: <U+202E>003\n"}}) {
    CliWorld one = world;
    const CliWorld::Result result = one.run(c.arguments);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(one.signalled.empty());
    EXPECT_EQ(one.scans, 1);  // the scan comes before the check
  }
}

}  // namespace
