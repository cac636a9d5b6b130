// The real binary's "--disk" and "--remove" as a throwaway user, against traps that once made a
// removal reach past its item: a link among the agent worktrees, a .git that leads to another
// worktree's record, a worktree with a submodule, another file system mounted inside a scratch
// folder, and a home folder of "/".
#include "cli_fixture.h"

#include "discovery/shell.h"
#include "support/file_checks.h"
#include "support/git_sandbox.h"
#include "support/test_mount.h"

#include <filesystem>
#include <functional>
#include <thread>

namespace {

namespace fs = std::filesystem;

constexpr const char* kTrapSession = "5c4a7c1e-0000-4000-8000-00000000f00d";

// A repository of the user's with one clean agent worktree, and a session folder closed for two
// hours under the user's own scratch root.
class RemovalTrapsE2E : public CliE2E {
 protected:
  std::string worktrees, sessionFolder;

  static void SetUpTestSuite() { isolateGit(); }

  void SetUp() override {
    CliE2E::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    worktrees = makeRepository({"clean"}) + "/.claude/worktrees/";
    ASSERT_FALSE(HasFailure());
    writeFile(user->home() + "/precious/file", "keep\n");
    user->own(user->home());

    ASSERT_EQ(user->makeScratchRoot(), std::nullopt);
    sessionFolder = user->scratchRoot() + "/-repo/" + kTrapSession;
    writeFile(sessionFolder + "/tasks/1.output", "done\n");
    user->own(user->scratchRoot());
  }

  void backdateSession() {
    backdate(sessionFolder + "/tasks", std::chrono::hours(2));
    backdate(sessionFolder, std::chrono::hours(2));
  }
};

}  // namespace

TEST_F(RemovalTrapsE2E, ALinkAmongTheWorktreesIsNoWorktree) {
  const std::string link = worktrees + "to-clean";
  fs::create_directory_symlink(worktrees + "clean", link);
  ::lchown(link.c_str(), user->uid(), user->gid());

  const ThrowawayUser::Finished listed = tavlin({"--disk"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_NE(listed.output.find("\t" + worktrees + "clean\n"), std::string::npos) << listed.output;
  EXPECT_EQ(listed.output.find(link), std::string::npos) << listed.output;

  const ThrowawayUser::Finished removed = tavlin({"--remove", link});
  EXPECT_EQ(removed.output, "not a worktree or scratch item of --disk: " + link + "\n");
  EXPECT_EQ(removed.status, 1);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(readText(worktrees + "clean/README"), "hello\n");
}

// A session that worked in the repository through a linked path names it a second way: each of its
// worktrees is still listed once, by the path without the link.
TEST_F(RemovalTrapsE2E, ARepositoryReachedThroughALinkListsItsWorktreesOnce) {
  const std::string linked = user->home() + "/linked";
  fs::create_directory_symlink(user->home() + "/repo", linked);
  writeFile(user->home() + "/.claude/projects/-linked/" + kSession + ".jsonl",
            R"({"type":"user","cwd":")" + linked + R"(","sessionId":")" + kSession + "\"}\n");
  user->own(user->home());
  ::lchown(linked.c_str(), user->uid(), user->gid());

  const ThrowawayUser::Finished listed = tavlin({"--disk"});
  EXPECT_EQ(listed.status, 0);
  std::vector<std::string> worktreeLines;
  for (const std::string& line : lines(listed.output))
    if (line.starts_with("worktree\t")) worktreeLines.push_back(line.substr(line.rfind('\t') + 1));
  EXPECT_EQ(worktreeLines, std::vector<std::string>{worktrees + "clean"}) << listed.output;
}

// A link at each place below the repository, leading to folders of the home: nothing behind it is
// listed, and its path names nothing to remove. A link inside a worktree goes with it, alone.
TEST_F(RemovalTrapsE2E, ALinkBelowTheRepositoryIsNeitherListedNorRemoved) {
  const std::string repo = user->home() + "/repo";
  const std::string clean = worktrees + "clean";
  const std::string elsewhere = user->home() + "/elsewhere";
  const std::string aside = user->home() + "/aside";
  auto swap = [&](const std::string& folder, const std::string& target) {
    fs::rename(folder, aside);
    fs::create_directory_symlink(target, folder);
  };
  struct Row {
    const char* position;
    std::function<void()> link;
    bool listed;
  };
  const Row rows[] = {
      {".claude", [&] { swap(repo + "/.claude", elsewhere); }, false},
      {"worktrees", [&] { swap(repo + "/.claude/worktrees", elsewhere); }, false},
      {"the item", [&] { swap(clean, elsewhere + "/clean"); }, false},
      {"a folder inside the item", [&] { fs::create_directory_symlink(elsewhere + "/clean", clean + "/docs"); }, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.position);
    fs::remove_all(repo);
    fs::remove_all(aside);
    makeRepository({"clean"});
    writeFile(elsewhere + "/clean/keep", "keep\n");
    writeFile(elsewhere + "/worktrees/clean/keep", "keep\n");
    row.link();
    user->own(user->home());

    const ThrowawayUser::Finished listed = tavlin({"--disk"});
    EXPECT_EQ(listed.status, 0);
    EXPECT_EQ(listed.output.find("\t" + clean + "\n") != std::string::npos, row.listed) << listed.output;
    EXPECT_EQ(listed.output.find(elsewhere), std::string::npos) << listed.output;

    const ThrowawayUser::Finished removed = tavlin({"--remove", clean});
    EXPECT_EQ(removed.output, row.listed ? "removed clean\n" : "not a worktree or scratch item of --disk: " + clean + "\n");
    EXPECT_EQ(readText(elsewhere + "/clean/keep"), "keep\n");
    EXPECT_EQ(readText(elsewhere + "/worktrees/clean/keep"), "keep\n");
    EXPECT_EQ(present(user->home() + "/.local/share/Trash/files/clean/docs"), row.listed);
  }
}

// A tab and a line break in worktree names: each listing stays one line, and what its last column
// says is what "--remove" takes.
TEST_F(RemovalTrapsE2E, AnIdentifierWithControlCharactersRemovesItsItemAsPrinted) {
  const std::string repo = user->home() + "/repo";
  for (const std::string name : {"tab\there", "line\nbreak"})
    ASSERT_EQ(runGit({"-c", "safe.directory=*", "-C", repo, "worktree", "add", "-q", "-b",
                      "w" + std::to_string(name.size()), worktrees + name}),
              std::nullopt);
  writeFile(worktrees + "line\nbreak/README", "changed\n");
  user->own(user->home());

  const ThrowawayUser::Finished listed = tavlin({"--disk"});
  std::vector<std::string> printed;
  for (const std::string& line : lines(listed.output)) printed.push_back(line.substr(line.rfind('\t') + 1));
  EXPECT_EQ(printed, (std::vector<std::string>{worktrees + "clean", worktrees + "line\\nbreak", worktrees + "tab\\there"}))
      << listed.output;

  EXPECT_EQ(tavlin({"--remove", worktrees + "tab\\there"}).output, "removed tab here\n");
  EXPECT_EQ(tavlin({"--remove", worktrees + "line\\nbreak"}).output, "removed line break\n");
  EXPECT_FALSE(present(worktrees + "tab\there"));
  EXPECT_FALSE(present(worktrees + "line\nbreak"));
  EXPECT_EQ(readText(user->home() + "/.local/share/Trash/files/line\nbreak/README"), "changed\n");
}

// A clean copy of a worktree whose .git is a link to the original's: git's record does not point
// back to it, and the original keeps its record.
TEST_F(RemovalTrapsE2E, ADotGitLeadingToAnotherWorktreesRecordIsRefused) {
  const std::string records = user->home() + "/repo/.git/worktrees/clean";
  const std::string copy = worktrees + "copy";
  fs::copy(worktrees + "clean", copy, fs::copy_options::recursive);
  fs::remove(copy + "/.git");
  fs::create_symlink(worktrees + "clean/.git", copy + "/.git");
  user->own(user->home());
  ::lchown((copy + "/.git").c_str(), user->uid(), user->gid());

  const ThrowawayUser::Finished listed = tavlin({"--disk"});
  EXPECT_NE(listed.output.find("\tremovable\t" + copy + "\n"), std::string::npos) << listed.output;
  const ThrowawayUser::Finished removed = tavlin({"--remove", copy});
  EXPECT_EQ(removed.output, "not removed: Its git record does not point back to it. Nothing was removed.\n");
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(readText(records + "/gitdir"), worktrees + "clean/.git\n");
  EXPECT_EQ(readText(copy + "/README"), "hello\n");
}

// A clean worktree whose submodule was deinitialised: git keeps the submodule's repository in the
// worktree's record, and refuses to remove it; so does "--remove".
TEST_F(RemovalTrapsE2E, AWorktreeWithASubmoduleIsRefused) {
  const std::string repo = user->home() + "/repo";
  const std::string sub = user->home() + "/sub";
  auto git = [](std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"-c", "safe.directory=*", "-c", "protocol.file.allow=always"});
    return runGit(arguments);
  };
  ASSERT_EQ(git({"init", "-q", "-b", "main", sub}), std::nullopt);
  writeFile(sub + "/lib.txt", "lib\n");
  ASSERT_EQ(git({"-C", sub, "add", "lib.txt"}), std::nullopt);
  ASSERT_EQ(git({"-C", sub, "commit", "-q", "-m", "lib"}), std::nullopt);
  ASSERT_EQ(git({"-C", repo, "submodule", "add", "-q", sub, "mod"}), std::nullopt);
  ASSERT_EQ(git({"-C", repo, "commit", "-q", "-m", "submodule"}), std::nullopt);
  const std::string withSub = worktrees + "with-sub";
  ASSERT_EQ(git({"-C", repo, "worktree", "add", "-q", "-b", "worktree-with-sub", withSub}), std::nullopt);
  ASSERT_EQ(git({"-C", withSub, "submodule", "update", "-q", "--init"}), std::nullopt);
  ASSERT_EQ(git({"-C", withSub, "submodule", "deinit", "-q", "-f", "mod"}), std::nullopt);
  user->own(user->home());

  const ThrowawayUser::Finished listed = tavlin({"--disk"});
  EXPECT_NE(listed.output.find("\tremovable\t" + withSub + "\n"), std::string::npos) << listed.output;
  const ThrowawayUser::Finished removed = tavlin({"--remove", withSub});
  EXPECT_EQ(removed.output,
            "not removed: Working trees containing submodules cannot be moved or removed. Nothing was removed.\n");
  EXPECT_TRUE(present(repo + "/.git/worktrees/with-sub/modules/mod/HEAD"));
  EXPECT_TRUE(present(withSub + "/README"));
}

TEST_F(RemovalTrapsE2E, AMountInsideAScratchFolderStaysWhole) {
  fs::create_directories(sessionFolder + "/mnt");
  // Same file system, so only the mount itself tells the two apart.
  TestMount mount = TestMount::bind(user->home() + "/precious", sessionFolder + "/mnt");
  if (!mount.made()) GTEST_SKIP() << mount.failure();
  backdateSession();

  const ThrowawayUser::Finished removed = tavlin({"--remove", "scratch:rest"});
  EXPECT_EQ(removed.output,
            "not removed: Could not delete " + sessionFolder + "/mnt: another file system is mounted there\n");
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(readText(user->home() + "/precious/file"), "keep\n");
  EXPECT_FALSE(present(sessionFolder + "/tasks"));  // the rest of the item still goes
}

TEST_F(RemovalTrapsE2E, AHomeOfRootDeletesNothingAndSaysSo) {
  backdateSession();
  std::optional<std::string> failed;
  for (int attempt = 0; attempt < 50; ++attempt) {  // another test may hold the password file's lock
    failed = Shell::failure("/usr/sbin/usermod", {"-d", "/", user->name()});
    if (!failed) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
  ASSERT_EQ(failed, std::nullopt);

  const ThrowawayUser::Finished removed =
      user->run({"/usr/bin/env", "HOME=/", binary, "--remove", "scratch:rest"});
  EXPECT_EQ(removed.output, "not removed: Could not delete " + sessionFolder +
                                ": nothing is deleted while the home folder is unknown or \"/\"\n");
  EXPECT_EQ(removed.status, 0);
  EXPECT_EQ(readText(sessionFolder + "/tasks/1.output"), "done\n");
}
