/*
 * Checks the plain look functions behind a process row, its details lines, its protect button, a
 * worktree tag and the row ordering, without building any widget. Each case calls one function on
 * a made-up Proc and compares the result, either field by field or as a whole value. sample()
 * provides a fixed proc that most cases start from: pid 4242, parent 7, 3725 s old, 3 MiB.
 * worktree() builds a worktree under /home/me/src, optionally marked missing.
 */
#include "panel/proc_row_look.h"

#include <gtest/gtest.h>

#include "support/store_harness.h"

namespace {

Proc sample() {
  // 3725 s is 1 h 2 min 5 s, which both the row and the PID detail show as "1h"; 3 MiB shows as "3
  // MB".
  Proc proc = makeProc(4242, "s", false, 3725, 1024 * 1024 * 3, "node /srv/app/server.js --port 3000");
  proc.ppid = 7;
  return proc;
}

Worktree worktree(const std::string& name, bool missing = false) {
  Worktree w;
  w.root = "/home/me/src/" + name;
  w.name = name;
  w.missing = missing;
  return w;
}

}  // namespace

TEST(ProcLineLook, PortsMemoryAndEndMark) {
  // sample() has no ports, so the row shows none. portsText shows the first port and counts the
  // rest: three ports read ":3000 +2".
  EXPECT_EQ(procLine(sample(), false, false).ports, std::nullopt);
  const struct {
    std::vector<std::string> ports;
    std::string text;
  } ports[] = {{{"3000"}, ":3000"}, {{"3000", "5173", "8080"}, ":3000 +2"}};
  for (const auto& c : ports) EXPECT_EQ(portsText(c.ports), c.text);

  Proc proc = sample();
  // The threshold is inclusive: one byte under kHeavyProcessBytes is not heavy, and the value
  // itself is.
  proc.memory = kHeavyProcessBytes - 1;
  EXPECT_FALSE(procLine(proc, false, false).heavy);
  proc.memory = kHeavyProcessBytes;
  EXPECT_TRUE(procLine(proc, false, false).heavy);

  const struct {
    bool isProtected, killing;
    EndMark end;
  } marks[] = {{false, false, EndMark::killButton}, {true, false, EndMark::lock}, {true, true, EndMark::spinner},
               {false, true, EndMark::spinner}};
  // Killing wins over protection, so a protected proc being killed shows the spinner. Only killing
  // dims the line.
  for (const auto& c : marks) {
    const ProcLine line = procLine(sample(), c.isProtected, c.killing);
    EXPECT_EQ(line.end, c.end);
    EXPECT_EQ(line.dimmed, c.killing);
  }
  EXPECT_EQ(procLine(sample(), false, false).command, "node /srv/app/server.js --port 3000");
  EXPECT_EQ(procLine(sample(), false, false).age, "1h");
}

TEST(ProcDetailsLook, LinesValuesAndCopyValues) {
  Proc proc = sample();
  proc.helpers = {{4300, "helper", std::nullopt}, {4301, "helper", std::nullopt}};
  proc.ports = {"3000", "9229"};
  proc.cwd = "/home/me/src/app";
  // The raw command holds the escape \012. The shown value turns it into a space, while the copy
  // value keeps the raw text.
  proc.command = "bash -c echo\\012node app.js";
  const std::vector<DetailLook> expected{
      {"PID", "4242   parent 7   running 1h", "4242"},
      {"Memory", "3 MB", "3 MB"},
      {"Helpers", "2 helper processes, counted in the memory and killed with it", "4300 4301"},
      {"Ports", "3000, 9229", "3000 9229"},
      {"Folder", "~/src/app", "/home/me/src/app"},
      {"Command", "bash -c echo node app.js", "bash -c echo\\012node app.js"},
  };
  EXPECT_EQ(procDetails(proc, "/home/me"), expected);

  proc.helpers.resize(1);
  // A single helper switches the value to the singular wording.
  EXPECT_EQ(procDetails(proc, "/home/me")[2].value, "1 helper process, counted in the memory and killed with it");
  proc.cwd = "/home/me";
  // A folder equal to the home folder shows as "~".
  EXPECT_EQ(procDetails(proc, "/home/me")[4].value, "~");
  proc.cwd = "/home/meg/app";  // a neighbour of the home folder keeps its path
  EXPECT_EQ(procDetails(proc, "/home/me")[4].value, "/home/meg/app");

  const std::vector<DetailLook> bare = procDetails(sample(), "/home/me");
  // sample() has no helpers, ports or folder, which leaves only PID, Memory and Command.
  ASSERT_EQ(bare.size(), 3u);  // no helpers, ports or folder
  EXPECT_EQ(bare[2].label, "Command");
}

TEST(ProcDetailsLook, ProtectButtonNamesTheExecutable) {
  // A protected proc offers "Unprotect" with no help text. An unprotected one names the first word
  // of its command, "node".
  EXPECT_EQ(protectLook(sample(), true), (ProtectLook{true, "Unprotect", ""}));
  EXPECT_EQ(protectLook(sample(), false),
            (ProtectLook{false, "Protect node", "Never include node in Kill all or Kill session"}));
}

TEST(WorktreeTagLook, ColourAndHelpText) {
  const WorktreeTagLook shown = worktreeTagLook(worktree("x"), "/home/me");
  EXPECT_FALSE(shown.missing);
  EXPECT_EQ(shown.help, "Runs in the git worktree ~/src/x");
  // "/home/m" is a prefix of the root only by characters, not as a folder, so the full path stays.
  EXPECT_EQ(worktreeTagLook(worktree("x"), "/home/m").help, "Runs in the git worktree /home/me/src/x");
  const WorktreeTagLook gone = worktreeTagLook(worktree("x", true), "/home/me");
  EXPECT_TRUE(gone.missing);
  EXPECT_EQ(gone.help, "A git worktree that has been deleted. What ran in it is still running.");
}

TEST(ProcEntries, RowsOutsideWorktreesFirstThenSectionsByName) {
  const auto in = [](std::int32_t pid, const std::string& name) {
    Proc proc = makeProc(pid, "s", false);
    proc.worktree = worktree(name);
    return proc;
  };
  const std::vector<Proc> procs{in(1, "beta"), makeProc(2, "s", false), in(3, "alpha"), in(4, "Alpha"),
                                in(5, "beta"), makeProc(6, "s", false)};
  // Procs outside any worktree come first, in input order (2, 6). Then each worktree name gets a
  // header entry carrying 0, followed by its procs in input order. The names sort "Alpha",
  // "alpha", "beta", with the capital first.
  const std::vector<ProcEntry> expected{
      {std::nullopt, 2}, {std::nullopt, 6}, {worktree("Alpha"), 0}, {std::nullopt, 4}, {worktree("alpha"), 0},
      {std::nullopt, 3}, {worktree("beta"), 0},  {std::nullopt, 1}, {std::nullopt, 5},
  };
  EXPECT_EQ(procEntries(procs), expected);
  // No procs give no entries, not even headers.
  EXPECT_TRUE(procEntries({}).empty());
}
