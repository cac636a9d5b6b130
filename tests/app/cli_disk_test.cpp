// "--disk" and "--remove" on a made-up disk: the exact lines, the 100 kMiB floor for caches, and
// which identifiers "--remove" accepts.
#include "cli_harness.h"
#include "support/sizes.h"

#include <gtest/gtest.h>

namespace {

// Builds a DiskItem whose only path is the one given and whose byte count is left as DiskItem sets
// it, so worktrees and caches take their size from the world's size table; a scratch item that
// needs a size gets bytes set afterwards, as SetUp does.
DiskItem item(DiskItem::Kind kind, std::string id, std::string title, std::string detail, DiskItem::State state,
              std::string path) {
  DiskItem made;
  made.id = std::move(id);
  made.kind = kind;
  made.title = std::move(title);
  made.detail = std::move(detail);
  made.state = std::move(state);
  made.paths = {std::move(path)};
  return made;
}

// The fixture world holds three worktrees, one in each state the listing words differently, two
// caches on either side of the 100 MiB floor, and one scratch item whose size arrives already set.
class DiskWords : public ::testing::Test {
 protected:
  CliWorld world;
  void SetUp() override {
    using Kind = DiskItem::Kind;
    using State = DiskItem::State;
    // Each worktree's identifier is its own path, so the string --remove matches and the one the
    // last column prints start out the same.
    world.worktrees = {
        item(Kind::worktree, "/r/.claude/worktrees/a", "a", "shop \u00b7 2h ago", State::removable(), "/r/.claude/worktrees/a"),
        item(Kind::worktree, "/r/.claude/worktrees/b", "b", "shop \u00b7 1d ago", State::uncommitted(), "/r/.claude/worktrees/b"),
        item(Kind::worktree, "/r/.claude/worktrees/c", "c", "shop", State::busy("claude 4123 works here"),
             "/r/.claude/worktrees/c")};
    // Cache identifiers carry a "cache:" prefix and differ from their paths; --remove refuses
    // them, as the last test checks.
    world.caches = {item(Kind::cache, "cache:npm", "npm", "~/.npm", State::removable(), "/h/.npm"),
                    item(Kind::cache, "cache:pip", "pip", "~/.cache/pip", State::removable(), "/h/.cache/pip")};
    DiskItem scratch = item(Kind::scratch, "scratch:shop", "shop", "3 sessions", State::removable(), "/tmp/claude-1/x");
    // These 30 MiB are what prints, not the 1 byte the size table gives its path, because scratch
    // items are never measured.
    scratch.bytes = 30 * kMiB;
    world.scratch = {scratch};
    // These are the sizes the measuring returns per path. b at 0 prints a dash. npm at exactly 100
    // MiB is listed, while pip, one byte short, is still measured but left out of the output.
    world.sizes = {{"/r/.claude/worktrees/a", 2 * kMiB}, {"/r/.claude/worktrees/b", 0}, {"/r/.claude/worktrees/c", 5 * kMiB},
                   {"/h/.npm", 100 * kMiB}, {"/h/.cache/pip", 100 * kMiB - 1}, {"/tmp/claude-1/x", 1}};
  }
};

TEST_F(DiskWords, ListsMeasuredItemsAndCachesFromOneHundredMebibytes) {
  // The operand after --disk is ignored. Each line runs kind, size, title, detail, state and
  // identifier, separated by tabs. An uncommitted worktree is told as going to the Trash, and a
  // busy one as "in use:" plus its reason.
  const CliWorld::Result result = world.run({"--disk", "ignored"});
  EXPECT_EQ(result.out,
            "worktree\t2 MB\ta\tshop \u00b7 2h ago\tremovable\t/r/.claude/worktrees/a\n"
            "worktree\t\u2013\tb\tshop \u00b7 1d ago\tuncommitted, to the Trash\t/r/.claude/worktrees/b\n"
            "worktree\t5 MB\tc\tshop\tin use: claude 4123 works here\t/r/.claude/worktrees/c\n"
            "cache\t100 MB\tnpm\t~/.npm\tremovable\tcache:npm\n"
            "scratch\t30 MB\tshop\t3 sessions\tremovable\tscratch:shop\n");
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(world.contexts, 1);
  // Worktrees and caches measured in list order; scratch items arrive measured.
  EXPECT_EQ(world.measured, (std::vector<std::string>{"/r/.claude/worktrees/a", "/r/.claude/worktrees/b",
                                                       "/r/.claude/worktrees/c", "/h/.npm", "/h/.cache/pip"}));
}

// Folder names and reasons from outside print their control characters as spaces, their direction
// controls, separators and characters of no width as marks and their bytes that are not UTF-8
// escaped: one line each, in its own order, every name told apart. The identifier is escaped
// instead, and "--remove" takes it back exactly as printed.
TEST_F(DiskWords, OutsideTextPrintsOnItsLineInOrderAndIdentifiersEscaped) {
  // This worktree's newline shows as "\n" in the identifier but as a space in the title. The tab
  // and the escape byte in its detail both become spaces, giving "shop  [1m", and the carriage
  // return in its reason does the same.
  world.worktrees = {item(DiskItem::Kind::worktree, "/r/.claude/worktrees/a\nb", "a\nb", "shop\t\x1b[1m",
                          DiskItem::State::busy("claude\r4123"), "/r/.claude/worktrees/a\nb"),
                     item(DiskItem::Kind::worktree, "/r/.claude/worktrees/fix\u202Egnp.exe", "fix\u202Egnp.exe",
                          "sh\u2067op\u2069 \u00b7 2h ago\u200F", DiskItem::State::busy("claude\u061C 4123"),
                          "/r/.claude/worktrees/fix\u202Egnp.exe")};
  // With the caches gone only worktrees and scratch print, and none of these paths is in the size
  // table, so every size column is a dash.
  world.caches.clear();
  // The identifier is escaped byte by byte: the zero-width character becomes its three UTF-8 bytes
  // as \xNN and the stray byte becomes \xff. The title shows the same character as a <U+200B> mark
  // instead.
  world.worktrees.push_back(item(DiskItem::Kind::worktree, "/r/.claude/worktrees/agent-\u200Bz\xff", "agent-\u200Bz\xff",
                                 "sh\xe2\x80op\u2028\u2060", DiskItem::State::busy("claude\uFEFF 4123 \xc0"),
                                 "/r/.claude/worktrees/agent-\u200Bz\xff"));
  // A scratch identifier is escaped the same way as a worktree path, while its title's U+200E
  // prints as a mark.
  world.scratch = {item(DiskItem::Kind::scratch, "scratch:-r-\u2066x", "r\u200Ex", "1 closed session",
                        DiskItem::State::removable(), "/tmp/claude-1/-r-\u2066x")};
  EXPECT_EQ(world.run({"--disk"}).out,
            "worktree\t\u2013\ta b\tshop  [1m\tin use: claude 4123\t/r/.claude/worktrees/a\\nb\n"
            "worktree\t\u2013\tfix<U+202E>gnp.exe\tsh<U+2067>op<U+2069> \u00b7 2h ago<U+200F>\t"
            "in use: claude<U+061C> 4123\t/r/.claude/worktrees/fix\\xe2\\x80\\xaegnp.exe\n"
            "worktree\t\u2013\tagent-<U+200B>z\\xff\tsh\\xe2\\x80op<U+2028><U+2060>\t"
            "in use: claude<U+FEFF> 4123 \\xc0\t/r/.claude/worktrees/agent-\\xe2\\x80\\x8bz\\xff\n"
            "scratch\t\u2013\tr<U+200E>x\t1 closed session\tremovable\tscratch:-r-\\xe2\\x81\\xa6x\n");
}

// "--remove" takes an identifier as "--disk" printed it, or as it stands where the two differ.
// An operand that is one item's printed identifier and another's own names neither.
TEST_F(DiskWords, RemoveTakesAnIdentifierAsPrintedOrAsItStands) {
  // Each raw identifier pairs by index with its entry in printed. A tab or newline becomes a
  // backslash letter and a literal backslash doubles. Bytes that are not UTF-8, C1 controls, and
  // direction or zero-width characters become \xNN, while plain text and a joined emoji stay as
  // they are.
  const std::string raw[] = {"/r/x\ty", "/r/x\\ty", "/r/a\nb", "/r/caf\xe9\xc2\x85", "/r/agent-\u202Eevil",
                             "/r/back\\slash", "/r/agent-\u200Bz", "/r/agent-z", "/r/\U0001F468\u200D\U0001F469"};
  const std::string printed[] = {"/r/x\\ty", "/r/x\\\\ty", "/r/a\\nb", "/r/caf\\xe9\\xc2\\x85",
                                 "/r/agent-\\xe2\\x80\\xaeevil", "/r/back\\\\slash", "/r/agent-\\xe2\\x80\\x8bz",
                                 "/r/agent-z", "/r/\U0001F468\u200D\U0001F469"};
  // Only these nine worktrees and one scratch item exist, so every operand below is matched
  // against them alone.
  world.worktrees.clear();
  for (const std::string& id : raw)
    world.worktrees.push_back(item(DiskItem::Kind::worktree, id, "t", "d", DiskItem::State::removable(), id));
  world.caches.clear();
  world.scratch = {item(DiskItem::Kind::scratch, "scratch:p\u2066q", "t", "d", DiskItem::State::removable(), "/s")};
  std::string listed;
  for (const std::string& id : printed) listed += "worktree\t\u2013\tt\td\tremovable\t" + id + "\n";
  listed += "scratch\t\u2013\tt\td\tremovable\tscratch:p\\xe2\\x81\\xa6q\n";
  // The listing is checked first, so the operands below are exactly what --disk printed.
  EXPECT_EQ(world.run({"--disk"}).out, listed);

  struct Case {
    std::string operand;
    std::optional<std::string> removes;  // absent: refused with status 1
    std::string error = {};
  };
  // printed[0] is raw[0] as printed and also raw[1] as it stands, so it is refused. raw[7] and
  // raw[8] print unchanged, so one case covers each. The refused operands include a mark as a line
  // shows it, a prefix one character short and a cut-off UTF-8 sequence, and each error line shows
  // the operand marked or escaped as a listing would.
  const Case cases[] = {
      {raw[0], raw[0]},
      {printed[0], std::nullopt, "names more than one item of --disk: /r/x\\ty\n"},  // raw[1] too
      {printed[1], raw[1]},
      {printed[2], raw[2]},
      {raw[2], raw[2]},
      {printed[3], raw[3]},
      {raw[3], raw[3]},
      {printed[4], raw[4]},
      {raw[4], raw[4]},
      {printed[5], raw[5]},
      {raw[5], raw[5]},
      {printed[6], raw[6]},
      {raw[6], raw[6]},
      {printed[7], raw[7]},
      {raw[8], raw[8]},
      {"scratch:p\\xe2\\x81\\xa6q", "scratch:p\u2066q"},
      {"scratch:p\u2066q", "scratch:p\u2066q"},
      // The form a line shows is no identifier.
      {"/r/agent-<U+202E>evil", std::nullopt, "not a worktree or scratch item of --disk: /r/agent-<U+202E>evil\n"},
      {"/r/agent-\u202Eevi", std::nullopt, "not a worktree or scratch item of --disk: /r/agent-<U+202E>evi\n"},
      {"/r/agent-<U+200B>z", std::nullopt, "not a worktree or scratch item of --disk: /r/agent-<U+200B>z\n"},
      {"/r/agent-\xe2\x80", std::nullopt, "not a worktree or scratch item of --disk: /r/agent-\\xe2\\x80\n"},
  };
  // Each case runs on its own copy, so one case's removal never takes an item away from the next.
  for (const Case& c : cases) {
    CliWorld one = world;
    const CliWorld::Result result = one.run({"--remove", c.operand});
    if (c.removes) {
      EXPECT_EQ(result.status, 0) << c.operand;
      // Every item here has the title "t", which the success line names.
      EXPECT_EQ(result.out, "removed t\n");
      EXPECT_EQ(one.removed, std::vector<std::string>{*c.removes}) << c.operand;
    } else {
      EXPECT_EQ(result.status, 1) << c.operand;
      EXPECT_EQ(result.out, c.error);
      EXPECT_TRUE(one.removed.empty()) << c.operand;
    }
  }
}

// A default CliWorld, not the fixture's, holds no items, and neither a header nor a placeholder
// line is printed.
TEST_F(DiskWords, NothingFoundPrintsNothing) {
  CliWorld empty;
  const CliWorld::Result result = empty.run({"--disk"});
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.status, 0);
}

TEST_F(DiskWords, RemovesOneWorktreeOrScratchItemAndReportsFailures) {
  CliWorld::Result result = world.run({"--remove", "/r/.claude/worktrees/b"});
  EXPECT_EQ(result.out, "removed b\n");
  EXPECT_EQ(result.status, 0);
  // Removing a worktree identifier never searches the scratch folders.
  EXPECT_EQ(world.scratchSearches, 0);

  result = world.run({"--remove", "scratch:shop"});
  EXPECT_EQ(result.out, "removed shop\n");

  // From here the removal hook reports failure. The reason's newline and escape byte print as
  // spaces, and the run still ends with status 0.
  world.removal = [](const DiskItem&) -> std::optional<std::string> {
    return "the worktree changed since it was listed\n\x1b[2J";
  };
  result = world.run({"--remove", "/r/.claude/worktrees/c"});
  EXPECT_EQ(result.out, "not removed: the worktree changed since it was listed  [2J\n");
  EXPECT_EQ(result.status, 0);
  // The removed list holds every removal asked for, so the refused one for c sits next to the two
  // that succeeded.
  EXPECT_EQ(world.removed,
            (std::vector<std::string>{"/r/.claude/worktrees/b", "scratch:shop", "/r/.claude/worktrees/c"}));
}

// Memory that runs out while the disk or the processes are looked at leaves a look cut short: never
// a shorter list with status 0, never an abort. A removal cut short is one that failed.
TEST_F(DiskWords, ALookCutShortIsToldOnStandardErrorWithStatusOne) {
  // call names the made-up operation that runs out of memory. A failed look goes to standard error
  // with status 1, while a failed removal is an ordinary "not removed" line with status 0.
  struct Case {
    std::string call;
    std::vector<std::string> arguments;
    std::string out;
    std::string err;
    int status;
  };
  const std::string failed = "tavlin: could not look at the disk: out of memory\n";
  // --remove of a scratch identifier still needs the worktree look, so running out of memory there
  // ends that removal as well.
  for (const Case& c : {Case{"worktrees", {"--disk"}, "", failed, 1}, Case{"measure", {"--disk"}, "", failed, 1},
                        Case{"scratch", {"--disk"}, "", failed, 1},
                        Case{"worktrees", {"--remove", "scratch:shop"}, "", failed, 1},
                        Case{"remove", {"--remove", "/r/.claude/worktrees/a"}, "not removed: out of memory\n", "", 0},
                        Case{"group", {"--list"}, "", "tavlin: could not look at the processes: out of memory\n", 1},
                        Case{"terminate", {"--kill", "7"}, "", "tavlin: could not finish: out of memory\n", 1}}) {
    SCOPED_TRACE(c.call + " " + c.arguments.front());
    CliWorld one = world;
    // Process 7 gives --kill a target, so the terminate case reaches the step that runs out of
    // memory.
    one.procs = {makeProc(7, "closed", false)};
    one.outOfMemory = {c.call};
    const CliWorld::Result result = one.run(c.arguments);
    EXPECT_EQ(result.out, c.out);
    EXPECT_EQ(result.err, c.err);
    EXPECT_EQ(result.status, c.status);
  }
}

// Cache identifiers are never removable and a trailing space is kept, so that operand fails to
// match. A missing operand shows as empty, and two operands are joined with a space instead of the
// first one being taken.
TEST_F(DiskWords, CachesUnknownIdentifiersAndBadOperandsAreErrors) {
  struct Case {
    std::vector<std::string> arguments;
    std::string expected;
  };
  for (const Case& c :
       {Case{{"--remove", "cache:npm"}, "not a worktree or scratch item of --disk: cache:npm\n"},
        Case{{"--remove", "/r/.claude/worktrees/zz"}, "not a worktree or scratch item of --disk: /r/.claude/worktrees/zz\n"},
        Case{{"--remove", "scratch:shop "}, "not a worktree or scratch item of --disk: scratch:shop \n"},
        Case{{"--remove"}, "not a worktree or scratch item of --disk: \n"},
        Case{{"--remove", "scratch:shop", "x"}, "not a worktree or scratch item of --disk: scratch:shop x\n"}}) {
    CliWorld one = world;
    const CliWorld::Result result = one.run(c.arguments);
    EXPECT_EQ(result.out, c.expected);
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(one.removed.empty());
    EXPECT_EQ(one.contexts, 1);  // the context comes before the check
  }
}

}  // namespace
