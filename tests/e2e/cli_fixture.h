#pragma once
// The real binary run as a throwaway user with its own home, and a fake Claude Code session of
// that user: a `claude` that is a link to sleep, with its session record, and children that carry
// the session's marks. Needs root; skipped otherwise.
#include "support/throwaway_user.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Sets the access and modification times of path (not following a link) to age ago.
void backdate(const std::string& path, std::chrono::seconds age);

class CliE2E : public ::testing::Test {
 protected:
  static constexpr const char* kSession = "c11e2e00-0000-4000-8000-0000000000c1";

  std::unique_ptr<ThrowawayUser> user;
  std::string binary;
  std::vector<std::unique_ptr<UserProcess>> processes;  // ended before the user goes

  void SetUp() override;
  void TearDown() override { processes.clear(); }

  // The binary with these words, as the user.
  ThrowawayUser::Finished tavlin(std::vector<std::string> words);
  UserProcess& start(std::vector<std::string> arguments, UserProcess::Options options = {});
  // A fake claude with the session record that Claude Code writes for it.
  UserProcess& startClaude();
  // A command that the session's claude ran, in folder (empty: the home folder).
  UserProcess& startChild(const UserProcess& claude, std::vector<std::string> arguments, bool ignoresTerm = false,
                          const std::string& folder = {});
  // A git repository at <home>/repo with one commit (README) and the named agent worktrees on
  // branches worktree-<name>, found by the disk cleanup through a transcript of the session.
  // Returns the repository's folder; needs git isolated first (isolateGit()).
  std::string makeRepository(const std::vector<std::string>& worktrees);
};

std::vector<std::string> lines(const std::string& text);
// The tab-separated fields of a line.
std::vector<std::string> fields(const std::string& line);

// Polls every 10 ms until the condition holds, for at most five seconds.
template <class Condition>
bool waitFor(Condition condition) {
  for (int i = 0; i < 500; ++i) {
    if (condition()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return condition();
}
