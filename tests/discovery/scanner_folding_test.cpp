// Folding helpers and wrapping shells into what they serve, and measuring the records.
#include "discovery/scan_tables.h"
#include "discovery/scanner.h"

#include "fakes/fake_processes.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

Proc record(std::int32_t pid, std::int32_t ppid, std::string path, std::string command = {},
            std::int32_t group = 0) {
  Proc proc;
  proc.pid = pid;
  proc.ppid = ppid;
  proc.path = std::move(path);
  proc.command = command.empty() ? proc.path : std::move(command);
  proc.group = group ? group : pid;
  return proc;
}

std::vector<std::int32_t> pids(const std::vector<Proc>& procs) {
  std::vector<std::int32_t> result;
  for (const Proc& proc : procs) result.push_back(proc.pid);
  return result;
}

// A process of the session: its environment carries the session's marks.
FakeProcess marked(std::int32_t pid, std::string name) {
  return FakeProcess(pid, std::move(name)).env("CLAUDECODE=1 CLAUDE_CODE_SESSION_ID=s1");
}

const std::string kChromium = "/usr/lib/chromium/chromium";

// A headless browser: its zygotes, GPU and renderers run the browser's own executable, its crash
// handler the one beside it; all go into the browser's row, measured with it.
TEST(ApplicationHelpers, FoldIntoTheTopmostProcessOfTheApplication) {
  FakeProcesses fake;
  fake.home = "/home/dev";
  fake.processes = {
      marked(10, "chromium").exe(kChromium).runs(kChromium + " --headless about:blank").uses(1000),
      marked(11, "chromium").parent(10).exe(kChromium).runs(kChromium + " --type=zygote").uses(200),
      marked(12, "chromium").parent(11).exe(kChromium).runs(kChromium + " --type=renderer").uses(30),
      marked(13, "chrome_crashpad").parent(10).exe("/usr/lib/chromium/chrome_crashpad_handler").uses(4),
      // Started by the browser from a shared folder: a program of its own, and so is its child.
      marked(14, "git").parent(10).exe("/usr/bin/git").runs("git status").uses(5),
      marked(15, "chromium").parent(14).exe(kChromium).runs(kChromium + " --type=utility"),
      // Below the browser's folder but not in it: a program the browser carries, not a helper.
      marked(16, "tool").parent(10).exe("/usr/lib/chromium/tools/tool"),
      // Its pid held a later process when its executable was read: nothing is known of it.
      marked(17, "chromium").parent(10).exe(kChromium).pidTakenOver(),
      marked(18, "sleep").exe("/usr/bin/sleep").runs("sleep 60"),
  };
  const std::vector<Proc> procs = Scanner::scan(fake.services());
  ASSERT_EQ(pids(procs), (std::vector<std::int32_t>{10, 14, 15, 16, 17, 18}));
  const Proc& browser = procs[0];
  const std::vector<Proc::Helper> helpers = {
      {11, kChromium + " --type=zygote", FakeProcesses::startTicks(fake.processes[1])},
      {12, kChromium + " --type=renderer", FakeProcesses::startTicks(fake.processes[2])},
      {13, "chrome_crashpad", FakeProcesses::startTicks(fake.processes[3])}};
  EXPECT_EQ(browser.helpers, helpers);
  EXPECT_EQ(browser.memory, 1234u);
  EXPECT_EQ(browser.path, kChromium);
  EXPECT_EQ(browser.shortCommand(), "chromium --headless about:blank");
  EXPECT_EQ(procs[4].path, "");  // the later process's executable is not taken for its
  // Only records with a parent among the records, and those parents, have their executable read,
  // each once.
  std::vector<std::int32_t> read = fake.executablesRead;
  std::sort(read.begin(), read.end());
  EXPECT_EQ(read, (std::vector<std::int32_t>{10, 11, 12, 13, 14, 15, 16, 17}));
  EXPECT_EQ(procs[5].path, "");
  EXPECT_EQ(procs[5].shortCommand(), "sleep 60");
}

// Programs of shared folders start more of themselves without being one application: each keeps
// its row, wherever the shared folder lies.
TEST(ApplicationHelpers, ProgramsOfSharedFoldersAreNeverFolded) {
  const std::string nvm = "/home/dev/.nvm/versions/node/v20.11.0/bin/node";
  FakeProcesses fake;
  fake.home = "/home/dev";
  fake.processes = {
      marked(20, "node").exe("/usr/bin/node").runs("node server.js"),
      marked(21, "node").parent(20).exe("/usr/bin/node").runs("/usr/bin/node server.js worker"),
      marked(22, "node").parent(20).exe("/usr/bin/node").runs("/usr/bin/node server.js worker"),
      marked(30, "node").exe(nvm).runs("node server.js"),
      marked(31, "node").parent(30).exe(nvm).runs(nvm + " server.js worker"),
      marked(40, "serve").exe("/home/dev/tools/serve"),  // a folder of the search path
      marked(41, "serve").parent(40).exe("/home/dev/tools/serve"),
      marked(50, "a.out").exe("/home/dev/a.out"),  // right in the home folder
      marked(51, "a.out").parent(50).exe("/home/dev/a.out"),
  };
  Scanner::Services services = fake.services();
  services.searchPath = {"/usr/bin", "/home/dev/tools"};
  const std::vector<Proc> procs = Scanner::scan(services);
  EXPECT_EQ(pids(procs), (std::vector<std::int32_t>{20, 21, 22, 30, 31, 40, 41, 50, 51}));
  for (const Proc& proc : procs) EXPECT_TRUE(proc.helpers.empty()) << proc.pid;
  EXPECT_EQ(procs[2].shortCommand(), "node server.js worker");
}

std::string wrapper(const std::string& inner) {
  return "/bin/zsh -c source /home/dev/.claude/shell-snapshots/snapshot-zsh.sh && eval '" + inner +
         "' < /dev/null && pwd -P >| /tmp/claude-4f1e-cwd";
}

TEST(ShellWrappers, FoldIntoTheirGroupOrKeepTheirCommand) {
  std::vector<Proc> procs = {
      record(40, 1, "node", "node server.js", 50),  // the first other record of group 50
      record(50, 1, "zsh", wrapper("npm run dev")),
      record(51, 50, "npm", "npm run dev", 50),
      record(60, 1, "zsh", wrapper("sleep 100")),     // alone in its group
      record(70, 1, "zsh", wrapper("make watch")),    // attributed through its environment
      record(71, 70, "make", "make watch", 70),
      record(80, 1, "bash", "bash -c eval 'a' < /dev/null"),
      record(81, 1, "sh", "sh -c eval 'b' < /dev/null", 80),  // not a leader: no wrapper
  };
  scanning::foldShellWrappers(procs, {70});
  EXPECT_EQ(pids(procs), (std::vector<std::int32_t>{40, 51, 60, 70, 71, 81}));
  EXPECT_EQ(procs[0].helpers, (std::vector<Proc::Helper>{{50, wrapper("npm run dev"), std::nullopt}}));
  EXPECT_EQ(procs[2].wrapped, "sleep 100");
  EXPECT_EQ(procs[2].shortCommand(), "sleep 100");
  EXPECT_FALSE(procs[3].wrapped);
  EXPECT_TRUE(procs[3].helpers.empty());
  EXPECT_EQ(procs[5].helpers, (std::vector<Proc::Helper>{{80, "bash -c eval 'a' < /dev/null", std::nullopt}}));
}

TEST(ShellWrappers, UnwrapFindsTheInnerCommand) {
  struct Case {
    std::string path;
    std::string command;
    std::optional<std::string> inner;
  };
  const Case cases[] = {
      {"zsh", wrapper("npm run dev") + " && echo ' < /dev/null x'", "npm run dev' < /dev/null && pwd -P >| /tmp/claude-4f1e-cwd && echo "},
      {"zsh", "zsh -c eval 'npm run dev' < /dev/null && pwd", "npm run dev"},
      {"bash", "/usr/bin/bash -c eval 'a b' ; c", "a b"},
      {"sh", "sh -c eval 'no end", "no end"},
      {"zsh", "zsh -c eval 'echo '\"'\"'hi'\"'\"'' < /dev/null", "echo 'hi'"},
      {"zsh", "zsh -c eval 'printf a\\012b' < /dev/null", "printf a b"},
      {"zsh", "zsh -c eval '' < /dev/null", std::nullopt},
      {"zsh", "zsh -c eval npm", std::nullopt},
      {"fish", "fish -c eval 'x' < /dev/null", std::nullopt},
      {"", "/bin/bash -c eval 'x' < /dev/null", "x"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Scanner::unwrap(record(9, 1, c.path, c.command)), c.inner) << c.command;
  Proc follower = record(9, 1, "zsh", "zsh -c eval 'x' < /dev/null", 8);
  EXPECT_EQ(Scanner::unwrap(follower), std::nullopt);
}

// A record's ports: its own and its helpers', by ascending pid, then in descriptor order, each once.
TEST(Ports, LandOnTheRecordOrTheHelpersOwner) {
  FakeProcesses fake;
  fake.processes = {FakeProcess(10, "node").listen(5173).listen(5173).listen(8080),
                    FakeProcess(9, "node").listen(3000), FakeProcess(20, "vite").listen(4173),
                    FakeProcess(999, "python3").listen(9)};
  std::vector<Proc> procs = {record(10, 1, "node"), record(20, 1, "vite")};
  procs[0].helpers = {{9, "node worker", std::nullopt}};
  scanning::measure(procs, fake.services());
  EXPECT_EQ(procs[0].ports, (std::vector<std::string>{"3000", "5173", "8080"}));
  EXPECT_EQ(procs[1].ports, (std::vector<std::string>{"4173"}));
  EXPECT_EQ(fake.descriptorsFollowed, (std::vector<std::int32_t>{10, 9, 20}));
}

// A session's dev server behind its wrapping shell: one record, measured with its helper, each
// with the start time that tells it apart from a later process with its pid.
TEST(Measurement, WrapperFoldsAndEverythingIsMeasured) {
  struct StartsFromTheTable : FakeProcesses {
    std::optional<std::uint64_t> startTicks(std::int32_t) override {
      ADD_FAILURE() << "the starts come from the table";
      return std::nullopt;
    }
  } fake;
  fake.home = "/nonexistent";
  fake.processes = {
      FakeProcess(50, "zsh").runs(wrapper("npm run dev")).uses(1000).listen(4000).started(4050),
      FakeProcess(51, "node").parent(50).group(50).runs("node vite").env("CLAUDECODE=1").uses(24000).started(4051)
          .in("/home/dev/shop/.claude/worktrees/feat/web").listen(5173).listen(5173),
  };
  auto procs = Scanner::scan(fake.services());
  ASSERT_EQ(procs.size(), 1u);
  const Proc& node = procs[0];
  EXPECT_EQ(node.pid, 51);
  EXPECT_EQ(node.helpers, (std::vector<Proc::Helper>{{50, wrapper("npm run dev"), 4050}}));
  EXPECT_EQ(node.startTicks, 4051u);
  EXPECT_EQ(node.memory, 25000u);
  EXPECT_EQ(node.ports, (std::vector<std::string>{"4000", "5173"}));
  EXPECT_EQ(node.cwd, "/home/dev/shop/.claude/worktrees/feat/web");
  ASSERT_TRUE(node.worktree);
  EXPECT_EQ(node.worktree->name, "feat");
  EXPECT_EQ(fake.descriptorsFollowed, (std::vector<std::int32_t>{51, 50}));
}

// Leftovers of one session share their folder: a scan looks each folder up once.
TEST(Measurement, EachFolderIsLookedUpOnce) {
  struct Asked : FakeProcesses {
    std::vector<std::string> folders;
    std::optional<Worktree> worktree(const std::string& folder) override {
      folders.push_back(folder);
      return FakeProcesses::worktree(folder);
    }
  } fake;
  const std::string folder = "/home/dev/shop/.claude/worktrees/feat";
  fake.processes = {FakeProcess(51, "node").env("CLAUDECODE=1").in(folder),
                    FakeProcess(52, "node").env("CLAUDECODE=1").in(folder),
                    FakeProcess(53, "node").env("CLAUDECODE=1").in("/home/dev")};
  auto procs = Scanner::scan(fake.services());
  ASSERT_EQ(procs.size(), 3u);
  EXPECT_EQ(fake.folders, (std::vector<std::string>{folder, "/home/dev"}));
  ASSERT_TRUE(procs[1].worktree);
  EXPECT_EQ(procs[1].worktree, procs[0].worktree);
  EXPECT_FALSE(procs[2].worktree);
}

TEST(Measurement, WithoutPortsOrFolderNothingIsGuessed) {
  // The socket tables tell no ports.
  struct Unmeasured : FakeProcesses {
    platform::ListeningSockets listening() override { return {}; }
    std::optional<Worktree> worktree(const std::string&) override {
      ADD_FAILURE() << "no folder, no worktree lookup";
      return std::nullopt;
    }
  } fake;
  fake.processes = {FakeProcess(51, "node").env("CLAUDECODE=1").listen(1)};
  auto procs = Scanner::scan(fake.services());
  ASSERT_EQ(procs.size(), 1u);
  EXPECT_TRUE(procs[0].ports.empty());
  EXPECT_EQ(procs[0].cwd, "");
  EXPECT_FALSE(procs[0].worktree);
}

}  // namespace
