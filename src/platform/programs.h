#pragma once
// Where the system programs are.
#include <optional>
#include <string>
#include <vector>

namespace platform {

// The first candidate that is a regular executable file.
std::optional<std::string> firstExecutable(const std::vector<std::string>& candidates);

// git candidates in order of preference.
const std::vector<std::string>& gitCandidates();

}  // namespace platform
