// The real binary's disk words as a throwaway user: a repository with a clean, a dirty and a busy
// agent worktree, a cache of exactly 100 kMiB and one just below, and the scratch folder of a
// session closed for two hours under the user's own scratch root.
#include "cli_fixture.h"

#include "platform/spawn.h"
#include "support/git_sandbox.h"
#include "support/sizes.h"

#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

namespace fs = std::filesystem;
constexpr const char* kClosedSession = "5c4a7c1e-0000-4000-8000-00000000beef";

// Files of real data (never sparse) that take exactly bytes on disk, a multiple of 4 KiB; returns
// what the file system says they take.
std::uint64_t fill(const std::string& folder, std::uint64_t bytes) {
  fs::create_directories(folder);
  const std::string chunk(4 * kMiB, 'x');
  std::uint64_t taken = 0;
  for (int i = 0; bytes > 0; ++i) {
    const std::uint64_t size = std::min<std::uint64_t>(bytes, chunk.size());
    const std::string path = folder + "/blob" + std::to_string(i);
    std::ofstream(path, std::ios::binary).write(chunk.data(), static_cast<std::streamsize>(size));
    struct stat status {};
    ::stat(path.c_str(), &status);
    taken += static_cast<std::uint64_t>(status.st_blocks) * 512;
    bytes -= size;
  }
  return taken;
}

class CliDiskE2E : public CliE2E {
 protected:
  std::string repo, worktrees, sessionFolder;

  static void SetUpTestSuite() { isolateGit(); }

  void SetUp() override {
    CliE2E::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    const std::string home = user->home();
    repo = makeRepository({"busy", "clean", "dirty"});
    ASSERT_FALSE(HasFailure());
    worktrees = repo + "/.claude/worktrees/";
    writeFile(worktrees + "dirty/README", "changed\n");
    ASSERT_EQ(fill(home + "/.npm/_cacache", 100 * kMiB), 100 * kMiB);
    ASSERT_EQ(fill(home + "/.cache/go-build", 100 * kMiB - 4096), 100 * kMiB - 4096);
    user->own(home);

    ASSERT_EQ(user->makeScratchRoot(), std::nullopt);
    sessionFolder = user->scratchRoot() + "/-repo/" + kClosedSession;
    fill(sessionFolder + "/tasks", 1 * kMiB);
    user->own(user->scratchRoot());
    backdate(sessionFolder + "/tasks", std::chrono::hours(2));
    backdate(sessionFolder, std::chrono::hours(2));

    UserProcess& claude = startClaude();
    startChild(claude, {"/bin/sleep", "608"}, false, worktrees + "busy");
  }
};

TEST_F(CliDiskE2E, ListsWhatSessionsLeftAndRemovesItByIdentifier) {
  ThrowawayUser::Finished listed = tavlin({"--disk"});
  EXPECT_EQ(listed.status, 0);
  EXPECT_EQ(listed.errors, "");
  const std::vector<std::string> all = lines(listed.output);
  ASSERT_EQ(all.size(), 5u) << listed.output;
  const std::vector<std::vector<std::string>> expected = {
      {"worktree", "<1 MB", "busy", "in use: ", worktrees + "busy"},
      {"worktree", "<1 MB", "clean", "removable", worktrees + "clean"},
      {"worktree", "<1 MB", "dirty", "uncommitted, to the Trash", worktrees + "dirty"},
      {"cache", "100 MB", "npm cache", "removable", "cache:npm cache"},
      {"scratch", "1 MB", "All projects", "removable", "scratch:rest"}};
  for (std::size_t i = 0; i < all.size(); ++i) {
    const std::vector<std::string> got = fields(all[i]);
    ASSERT_EQ(got.size(), 6u) << all[i];
    EXPECT_EQ(got[0], expected[i][0]);
    EXPECT_EQ(got[1], expected[i][1]) << all[i];
    EXPECT_EQ(got[2], expected[i][2]);
    if (expected[i][3] == "in use: ") {
      EXPECT_TRUE(got[4].starts_with(expected[i][3])) << all[i];
    } else {
      EXPECT_EQ(got[4], expected[i][3]);
    }
    EXPECT_EQ(got[5], expected[i][4]);
  }
  EXPECT_TRUE(fields(all[0])[3].starts_with("repo")) << all[0];
  EXPECT_EQ(fields(all[3])[3], "~/.npm/_cacache");
  EXPECT_EQ(fields(all[4])[3], "1 closed session");

  // A disk word counts only in first position.
  EXPECT_EQ(tavlin({"x", "--disk"}).output, "");

  struct Case {
    std::string id;
    std::string expected;
    bool gone;
  };
  for (const Case& c : {Case{worktrees + "clean", "removed clean\n", true},
                        Case{worktrees + "dirty", "removed dirty\n", true},
                        Case{"scratch:rest", "removed All projects\n", true},
                        Case{worktrees + "busy", "not removed: ", false}}) {
    ThrowawayUser::Finished removed = tavlin({"--remove", c.id});
    EXPECT_EQ(removed.status, 0) << c.id;
    EXPECT_EQ(removed.errors, "");
    EXPECT_TRUE(removed.output.starts_with(c.expected)) << removed.output;
  }
  EXPECT_FALSE(fs::exists(worktrees + "clean"));
  EXPECT_FALSE(fs::exists(worktrees + "dirty"));
  EXPECT_TRUE(fs::exists(worktrees + "busy/README"));
  EXPECT_FALSE(fs::exists(sessionFolder));
  const std::string trash = user->home() + "/.local/share/Trash";
  EXPECT_TRUE(fs::exists(trash + "/files/dirty/README"));
  EXPECT_TRUE(fs::exists(trash + "/info/dirty.trashinfo"));

  for (const std::string id : {"cache:npm cache", "nothing-of-that-name"}) {
    ThrowawayUser::Finished refused = tavlin({"--remove", id});
    EXPECT_EQ(refused.output, "not a worktree or scratch item of --disk: " + id + "\n");
    EXPECT_EQ(refused.status, 1);
  }
  EXPECT_TRUE(fs::exists(user->home() + "/.npm/_cacache/blob0"));
}

// The binary with these words as the user, in a mount namespace of its own where an empty file
// system lies over /proc, as in some sandboxes and containers: its exit status, and its standard
// output and error together.
std::pair<std::optional<int>, std::string> overEmptyProc(const ThrowawayUser& user, const std::string& binary,
                                                         const std::vector<std::string>& words) {
  std::vector<std::string> arguments = {"--mount", "--propagation", "private", "--", "/bin/sh", "-c",
                                        "mount -t tmpfs none /proc && cd \"$HOME\" && exec /usr/bin/setpriv --reuid=" +
                                            std::to_string(user.uid()) + " --regid=" + std::to_string(user.gid()) +
                                            " --clear-groups -- /usr/bin/env -i \"$@\" 2>&1",
                                        "sh"};
  for (const std::string& entry : user.environment()) arguments.push_back(entry);
  arguments.push_back(binary);
  arguments.insert(arguments.end(), words.begin(), words.end());
  platform::SpawnRequest request{"/usr/bin/unshare", arguments, {{"HOME", user.home()}}, platform::PipedStream::output};
  const platform::SpawnResult result = platform::spawn(request);
  return {result.exitStatus, result.output};
}

// Over an empty /proc nothing tells a worktree that a session works in from a free one: every word
// says that it could not look, and nothing is removed.
TEST_F(CliDiskE2E, WithoutTheProcessTableNothingIsListedOrRemoved) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' runtime reads /proc itself (its leak check cannot run without it)";
#endif
  // A chroot whose root is no mount point cannot have a mount namespace of its own made this way.
  const platform::SpawnResult probe = platform::spawn(
      {"/usr/bin/unshare", {"--mount", "--propagation", "private", "--", "/bin/true"}, {}, platform::PipedStream::both});
  if (probe.exitStatus != 0) GTEST_SKIP() << "no mount namespace of its own to be had here: " << probe.output;
  const std::string said = "tavlin: could not look at the processes: /proc is not the kernel's process table\n";
  const std::vector<std::vector<std::string>> runs = {
      {"--list"}, {"--disk"}, {"--remove", worktrees + "busy"}, {"--remove", worktrees + "clean"},
      {"--remove", "scratch:rest"}};
  for (const std::vector<std::string>& words : runs) {
    const auto [status, output] = overEmptyProc(*user, binary, words);
    EXPECT_EQ(status, 1) << words.back();
    EXPECT_EQ(output, said) << words.back();
  }
  for (const char* name : {"busy", "clean", "dirty"}) EXPECT_TRUE(fs::exists(worktrees + name + "/README")) << name;
  EXPECT_TRUE(fs::exists(sessionFolder));
}

// The lines of a listing without their detail column, which counts seconds.
std::vector<std::string> withoutDetails(const std::string& output) {
  std::vector<std::string> kept;
  for (const std::string& line : lines(output)) {
    std::vector<std::string> columns = fields(line);
    if (columns.size() > 3) columns.erase(columns.begin() + 3);
    std::string joined;
    for (const std::string& column : columns) joined += column + "\t";
    kept.push_back(joined);
  }
  return kept;
}

bool saysItCouldNotLook(const std::string& errors) {
  for (const char* what : {"processes", "disk"})
    for (const char* reason : {"no thread could be started", "out of memory", "no program could be started"})
      if (errors == std::string("tavlin: could not look at the ") + what + ": " + reason + "\n") return true;
  return false;
}

// Short of memory, threads or processes, a look cut short must not pass for a shorter list, a
// false state or an abort: under ever lower limits the binary either lists what it lists without
// one, or says on standard error that it could not look, with status 1; and a worktree in use is
// never removed. The limits hold only for the binary (prlimit), never for this test.
TEST_F(CliDiskE2E, ShortOfMemoryOrThreadsItListsAllOrSaysItCouldNotLook) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers reserve far more address space than the limits leave";
#endif
  const ThrowawayUser::Finished whole = tavlin({"--disk"});
  ASSERT_EQ(whole.status, 0) << whole.errors;
  const std::vector<std::string> expected = withoutDetails(whole.output);
  ASSERT_EQ(expected.size(), 5u) << whole.output;
  std::vector<std::string> limits;
  for (int mebibytes = 8; mebibytes <= 64; mebibytes += 4) limits.push_back("--as=" + std::to_string(mebibytes << 20));
  for (int count = 1; count <= 16; ++count) limits.push_back("--nproc=" + std::to_string(count));
  int failed = 0, listed = 0;
  for (const std::string& limit : limits) {
    SCOPED_TRACE(limit);
    const ThrowawayUser::Finished result = user->run({"/usr/bin/prlimit", limit, binary, "--disk"});
    if (result.status == 1) {
      ++failed;
      EXPECT_EQ(result.output, "");
      EXPECT_TRUE(saysItCouldNotLook(result.errors)) << result.errors;
    } else {
      ++listed;
      EXPECT_EQ(result.status, 0) << result.errors;
      EXPECT_EQ(withoutDetails(result.output), expected) << result.output;
    }
    const ThrowawayUser::Finished listing = user->run({"/usr/bin/prlimit", limit, binary, "--list"});
    if (listing.status == 1) {
      EXPECT_TRUE(saysItCouldNotLook(listing.errors)) << listing.errors;
    } else {
      EXPECT_EQ(listing.status, 0) << listing.errors;
      const std::vector<std::string> all = lines(listing.output);
      EXPECT_TRUE(all.size() > 2 && all[1] == "live: 1" && all[all.size() - 2] == "sessions: 1") << listing.output;
    }
    const ThrowawayUser::Finished removal =
        user->run({"/usr/bin/prlimit", limit, binary, "--remove", worktrees + "busy"});
    EXPECT_TRUE(removal.status == 1 ? saysItCouldNotLook(removal.errors) : removal.output.starts_with("not removed: "))
        << removal.status << " " << removal.output << removal.errors;
    ASSERT_TRUE(fs::exists(worktrees + "busy/README"));
  }
  EXPECT_GT(failed, 0) << "no limit was low enough for the look to fail";
  EXPECT_GT(listed, 0) << "no limit was high enough for the look to succeed";
}

// A worktree whose name holds a direction control: the line shows the control as a mark, and
// the identifier that "--disk" printed removes it.
class CliNamesE2E : public CliE2E {
 protected:
  static void SetUpTestSuite() { isolateGit(); }
};

TEST_F(CliNamesE2E, APrintedIdentifierRemovesItsWorktreeWhateverItsName) {
  const std::string repo = makeRepository({"fix\u202Egnp.exe"});
  ASSERT_FALSE(HasFailure());
  const std::string worktree = repo + "/.claude/worktrees/fix\u202Egnp.exe";
  ASSERT_TRUE(fs::is_directory(worktree));

  const ThrowawayUser::Finished listed = tavlin({"--disk"});
  EXPECT_EQ(listed.status, 0);
  const std::vector<std::string> all = lines(listed.output);
  ASSERT_EQ(all.size(), 1u) << listed.output;
  const std::vector<std::string> got = fields(all[0]);
  ASSERT_EQ(got.size(), 6u) << all[0];
  EXPECT_EQ(got[2], "fix<U+202E>gnp.exe");
  EXPECT_EQ(got[5], repo + "/.claude/worktrees/fix\\xe2\\x80\\xaegnp.exe");

  const ThrowawayUser::Finished removed = tavlin({"--remove", got[5]});
  EXPECT_EQ(removed.output, "removed fix<U+202E>gnp.exe\n");
  EXPECT_EQ(removed.status, 0);
  EXPECT_FALSE(fs::exists(worktree));
}

}  // namespace
