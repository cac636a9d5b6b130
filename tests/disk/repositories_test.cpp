/*
 * Tests Disk::detail::transcriptCwd, which takes the first complete cwd string from transcript
 * text. It also tests Disk::repositories, which turns extra folders and the working folders named
 * in project transcripts under home into a sorted, distinct list of repository roots. The
 * Repositories fixture makes a repository with an agent worktree through git. The ProjectFolders
 * map known is passed to every call, so a project's folder learned once is kept for the rest of
 * the test.
 */
#include "disk/repositories.h"

#include "disk/transcript_cwd.h"
#include "disk/worktrees.h"
#include "support/git_sandbox.h"
#include "support/stuck_mount.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

TEST(TranscriptCwd, FindsTheFirstCompleteLiteral) {
  // The rows show how a match works: the key must be followed by a quote with no space, and
  // escapes decode as in JSON. A literal that fails to decode is passed over for a later one, and
  // ill-formed UTF-8 becomes U+FFFD.
  const struct {
    std::string text;
    std::optional<std::string> cwd;
  } rows[] = {
      {R"({"type":"user","cwd":"/home/dev/shop","x":1})", "/home/dev/shop"},
      {R"({"cwd":"/home/dev/say \"hi\""})", "/home/dev/say \"hi\""},
      {R"({"cwd":"\/home\/dev\/shop"})", "/home/dev/shop"},
      {R"({"cwd":"/home/d\u00e9v"})", "/home/d\xC3\xA9v"},
      {R"({"cwd": "/spaced"})", std::nullopt},
      {R"({"cwd":"/unterminated)", std::nullopt},
      {R"({"cwd":"/bad\q"})", std::nullopt},  // not a JSON escape: the literal does not decode
      {"{\"cwd\":\"/raw\nline\"}", std::nullopt},  // a control character inside the literal
      {"{\"cwd\":\"/a\\\n\"} {\"cwd\":\"/second\"}", "/second"},  // an escaped line feed matches nothing
      {R"({"cwd":"\\"} {"cwd":"/later"})", "\\"},
      {R"({"other":"x"} {"cwd":"/later"})", "/later"},
      {"{\"cwd\":\"/bad\xFF\"}", "/bad\xEF\xBF\xBD"},  // ill-formed UTF-8 is replaced
      {"", std::nullopt},
  };
  for (const auto& row : rows) EXPECT_EQ(Disk::detail::transcriptCwd(row.text), row.cwd) << row.text;
}

TEST(TranscriptCwd, LongLinesNeedNoStack) {
  // 2^20 a's, then an escaped quote and b: the result is 2^20 + 2 characters, that is 1048578.
  std::string text = R"({"cwd":")" + std::string(1 << 20, 'a') + R"(\"b"})";
  EXPECT_EQ(Disk::detail::transcriptCwd(text)->size(), (1u << 20) + 2);
  // The same run without a closing quote gives nothing.
  EXPECT_FALSE(Disk::detail::transcriptCwd(R"({"cwd":")" + std::string(1 << 20, 'a')));
}

namespace {

// A home with transcripts, a main repository with an agent worktree, and a folder outside any
// repository, all under one temporary folder.
class Repositories : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { git = isolateGit(); }

  void SetUp() override {
    if (!git) GTEST_SKIP() << "git is not installed";
    ASSERT_EQ(runGit({"init", "-q", "-b", "main", repo}), std::nullopt);
    writeFile(repo + "/file.txt", "x\n");
    ASSERT_EQ(runGit({"-C", repo, "add", "file.txt"}), std::nullopt);
    ASSERT_EQ(runGit({"-C", repo, "commit", "-q", "-m", "first"}), std::nullopt);
    // The agent worktree sits inside the repository folder, at .claude/worktrees/agent, while
    // plain/deep lies outside any repository.
    ASSERT_EQ(runGit({"-C", repo, "worktree", "add", "-q", "-b", "worktree-agent", agent}), std::nullopt);
    std::filesystem::create_directories(tmp / "plain/deep");
    std::filesystem::create_directories(home);
  }

  void transcript(const std::string& project, const std::string& name, const std::string& text) {
    writeFile(home + "/.claude/projects/" + project + "/" + name, text);
  }
  // The cwd goes in unescaped, which holds only for paths without quotes or backslashes.
  static std::string line(const std::string& cwd) { return R"({"type":"user","cwd":")" + cwd + "\"}\n"; }

  std::vector<std::string> found(const std::vector<std::string>& extra) {
    return Disk::repositories(extra, home, known);
  }

  static inline std::optional<std::string> git;
  TempFolder tmp;
  const std::string home = tmp / "home";
  const std::string repo = tmp / "repo";
  const std::string agent = repo + "/.claude/worktrees/agent";
  Disk::ProjectFolders known;
};

}  // namespace

TEST_F(Repositories, WalksUpFromEachFolder) {
  std::filesystem::create_directories(repo + "/src/deep");
  // Folders inside the worktree and inside the repository all lead up to the main repository,
  // which is reported once.
  EXPECT_EQ(found({repo + "/src/deep", repo, agent + "/sub", agent}), std::vector<std::string>{repo});
  EXPECT_EQ(found({tmp / "plain/deep"}), std::vector<std::string>{});
  EXPECT_EQ(found({tmp / "gone/away"}), std::vector<std::string>{});
}

TEST_F(Repositories, ASubmoduleEndsTheWalk) {
  // A .git file whose gitdir was never created: the walk from module/inner stops at module, so
  // repo is not found.
  writeFile(repo + "/module/.git", "gitdir: ../.git/modules/module\n");
  std::filesystem::create_directories(repo + "/module/inner");
  EXPECT_EQ(found({repo + "/module/inner"}), std::vector<std::string>{});
}

TEST_F(Repositories, OnlyPlainAbsoluteFolders) {
  // Relative paths, .. and . parts, an embedded NUL and the empty string are all dropped.
  EXPECT_EQ(found({"relative/repo", repo + "/../repo", repo + "/./src", std::string("/a\0b", 4), ""}),
            std::vector<std::string>{});
}

TEST_F(Repositories, DistinctAndSorted) {
  const std::string other = tmp / "another";
  ASSERT_EQ(runGit({"init", "-q", other}), std::nullopt);
  // The trailing slash folds into repo, and another sorts before repo.
  EXPECT_EQ(found({repo + "/", other, repo}), (std::vector<std::string>{other, repo}));
}

// A transcript's working folder may name the repository through a link: one path per folder, the
// one without a link wherever it is known, so that each worktree is listed once.
TEST_F(Repositories, AFolderReachedThroughALinkIsFoundOnce) {
  const std::string link = tmp / "link";
  const std::string alsoLink = tmp / "also-link";
  std::filesystem::create_directory_symlink(repo, link);
  std::filesystem::create_directory_symlink(repo, alsoLink);
  const struct {
    std::vector<std::string> extra;
    std::string kept;
  } rows[] = {
      {{link, repo}, repo},
      {{link + "/src", repo + "/src"}, repo},
      {{link, alsoLink}, alsoLink},
      {{link + "/src"}, link},
  };
  for (const auto& row : rows) {
    const std::vector<std::string> repositories = found(row.extra);
    EXPECT_EQ(repositories, std::vector<std::string>{row.kept}) << ::testing::PrintToString(row.extra);
    std::vector<std::string> ids;
    for (const DiskItem& item : Disk::worktrees({}, repositories, git)) ids.push_back(item.id);
    EXPECT_EQ(ids, std::vector<std::string>{row.kept + "/.claude/worktrees/agent"});
  }

  transcript("-p-link", "a.jsonl", line(link));
  // A transcript naming the link adds nothing beside the real path.
  EXPECT_EQ(found({repo}), std::vector<std::string>{repo});
}

TEST_F(Repositories, ReadsProjectTranscripts) {
  // The summary line has no cwd, so the next line supplies it; the .txt file is not read.
  transcript("-p-agent", "b.jsonl", "{\"type\":\"summary\"}\n" + line(agent));
  transcript("-p-agent", "a.txt", line("/nowhere"));
  transcript("-p-plain", "a.jsonl", line(tmp / "plain/deep"));
  EXPECT_EQ(found({}), std::vector<std::string>{repo});
  EXPECT_EQ(known.byName.at("-p-agent"), agent);
  // A project's folder is recorded even when no repository holds it.
  EXPECT_EQ(known.byName.at("-p-plain"), tmp / "plain/deep");
}

TEST_F(Repositories, OnlyTheFirstTranscriptIsTriedUntilItNamesAFolder) {
  transcript("-p", "a.jsonl", "{\"type\":\"summary\"}\n");
  transcript("-p", "b.jsonl", line(repo));
  // Only a.jsonl is tried; since it names no folder, the project stays unknown, although b.jsonl
  // names repo.
  EXPECT_EQ(found({}), std::vector<std::string>{});
  EXPECT_FALSE(known.byName.count("-p"));

  transcript("-p", "a.jsonl", line(repo));
  EXPECT_EQ(found({}), std::vector<std::string>{repo});

  // Once known, the transcript is not read again.
  transcript("-p", "a.jsonl", line(tmp / "plain"));
  EXPECT_EQ(found({}), std::vector<std::string>{repo});
}

TEST_F(Repositories, UnreadableTranscriptsContributeNothing) {
  // The first transcript cannot be read, so b.jsonl is not tried; a .jsonl directly in projects
  // belongs to no project.
  std::filesystem::create_directories(home + "/.claude/projects/-p/a.jsonl");  // a folder, not a file
  transcript("-p", "b.jsonl", line(repo));
  writeFile(home + "/.claude/projects/stray.jsonl", line(repo));  // not a project folder
  EXPECT_EQ(found({}), std::vector<std::string>{});
  // An empty home gives nothing.
  EXPECT_EQ(Disk::repositories({}, "", known), std::vector<std::string>{});
}

// A working folder and a project folder on a mount that stopped answering give nothing, in time,
// and the other folders still give their repositories.
TEST_F(Repositories, FoldersThatStoppedAnsweringGiveNoRepository) {
  const std::string stuck = home + "/.claude/projects/-stuck";
  std::filesystem::create_directories(stuck);
  StuckMount mount(stuck);
  if (!mount.failure().empty()) GTEST_SKIP() << mount.failure();
  // From here on, reads under the mount stop answering.
  mount.stopReading();
  transcript("-p", "a.jsonl", line(agent));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(found({stuck + "/src", tmp / "plain/deep"}), std::vector<std::string>{repo});
  // The stuck folders must not hold up the call for 15 seconds, and the stuck project stays
  // unknown.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(15));
  EXPECT_FALSE(known.byName.count("-stuck"));
}
