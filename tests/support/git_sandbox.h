#pragma once
// git for tests: this whole test process (and every git it starts, including the ones the code
// under test runs) reads no user or system configuration and commits as a made-up author.
#include <optional>
#include <string>
#include <vector>

// Sets HOME to a fresh temporary folder and git's configuration variables; call before any thread
// starts (from SetUpTestSuite). Returns the git to use, absent when git is not installed.
std::optional<std::string> isolateGit();

// Runs git with these arguments; absent on success, else git's message.
std::optional<std::string> runGit(const std::vector<std::string>& arguments);
