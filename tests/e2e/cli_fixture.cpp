/*
 * Runs the built binary as a throwaway user with a fake Claude Code session of that user. SetUp
 * makes the user and the home folders, and must run before anything else here. start keeps each
 * UserProcess in processes, so TearDown can end them before the user is removed. startClaude
 * writes a session record named by the sleeping claude's pid. startChild gives children
 * environment marks that point back at that pid. makeRepository adds a git repository whose
 * worktrees a session transcript leads to.
 */
#include "cli_fixture.h"

#include "support/git_sandbox.h"
#include "support/temp_folder.h"

#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

void CliE2E::SetUp() {
  // Creating and installing for another user needs an effective uid of 0, so any other caller
  // skips the whole test.
  if (::geteuid() != 0) GTEST_SKIP() << "needs root to make a throwaway user";
  user = std::make_unique<ThrowawayUser>();
  ASSERT_EQ(user->failure(), "");
  binary = user->install(TAVLIN_BINARY, "tavlin");
  fs::create_directories(user->home() + "/bin");
  fs::create_directories(user->home() + "/.claude/sessions");
  // The link runs sleep under the name claude, so the process lives for its argument's seconds and
  // does nothing else.
  fs::create_symlink("/bin/sleep", user->home() + "/bin/claude");
  // The folders above were made by this root process, so they are handed to the user.
  user->own(user->home());
}

ThrowawayUser::Finished CliE2E::tavlin(std::vector<std::string> words) {
  // words is taken by value, so prepending the binary as the first argument leaves the caller's
  // vector unchanged.
  words.insert(words.begin(), binary);
  return user->run(words);
}

UserProcess& CliE2E::start(std::vector<std::string> arguments, UserProcess::Options options) {
  processes.push_back(std::make_unique<UserProcess>(*user, std::move(arguments), options));
  // EXPECT rather than ASSERT, so a reference is returned even when the start failed.
  EXPECT_GT(processes.back()->pid(), 0);
  return *processes.back();
}

UserProcess& CliE2E::startClaude() {
  UserProcess& claude = start({user->home() + "/bin/claude", "600"});
  const std::string record = user->home() + "/.claude/sessions/" + std::to_string(claude.pid()) + ".json";
  // The record pairs the pid with the process's start ticks as well as the session id and home.
  std::ofstream(record) << R"({"sessionId":")" << kSession << R"(","cwd":")" << user->home()
                        << R"(","status":"idle","procStart":")" << startTicks(claude.pid()) << R"("})";
  user->own(record);
  return claude;
}

UserProcess& CliE2E::startChild(const UserProcess& claude, std::vector<std::string> arguments, bool ignoresTerm,
                                const std::string& folder) {
  return start(std::move(arguments), {{"CLAUDECODE=1", std::string("CLAUDE_CODE_SESSION_ID=") + kSession,
                                       "CLAUDE_PID=" + std::to_string(claude.pid())},
                                      folder,
                                      ignoresTerm});
}

std::string CliE2E::makeRepository(const std::vector<std::string>& worktrees) {
  const std::string repo = user->home() + "/repo";
  EXPECT_EQ(runGit({"init", "-q", "-b", "main", repo}), std::nullopt);
  writeFile(repo + "/README", "hello\n");
  EXPECT_EQ(runGit({"-C", repo, "add", "README"}), std::nullopt);
  EXPECT_EQ(runGit({"-C", repo, "commit", "-q", "-m", "first"}), std::nullopt);
  for (const std::string& name : worktrees) {
    const std::string path = repo + "/.claude/worktrees/" + name;
    EXPECT_EQ(runGit({"-C", repo, "worktree", "add", "-q", "-b", "worktree-" + name, path}), std::nullopt);
  }
  // The transcript sits under projects/-repo and names the repository as its cwd.
  writeFile(user->home() + "/.claude/projects/-repo/" + kSession + ".jsonl",
            std::string(R"({"type":"user","cwd":")") + repo + R"(","sessionId":")" + kSession + "\"}\n");
  // Ownership is handed over last, after git and writeFile created everything as root.
  user->own(user->home());
  return repo;
}

void backdate(const std::string& path, std::chrono::seconds age) {
  const auto then = std::chrono::system_clock::now() - age;
  // Whole seconds only, and the same value is used for both the access and the modification time.
  const timespec time{std::chrono::system_clock::to_time_t(then), 0};
  const timespec times[2] = {time, time};
  EXPECT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> result;
  std::istringstream stream(text);
  // getline drops each newline but keeps a last line that has none. Empty text gives no lines.
  for (std::string line; std::getline(stream, line);) result.push_back(line);
  return result;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> result;
  for (std::size_t begin = 0;;) {
    const std::size_t tab = line.find('\t', begin);
    // On the last field tab is npos, so substr takes the rest. For example, "a\tb" gives
    // {"a","b"}, "" gives {""}, and a trailing tab gives an empty last field.
    result.push_back(line.substr(begin, tab - begin));
    if (tab == std::string::npos) return result;
    begin = tab + 1;
  }
}
