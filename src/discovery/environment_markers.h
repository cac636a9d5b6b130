#pragma once
// The marks Claude Code leaves in the environment of what it starts, found by hand: environment
// text is another process's, of any length, so no regular-expression engine ever sees it.
#include <optional>
#include <string>
#include <string_view>

namespace markers {

// "CLAUDECODE=1" anywhere in the text.
bool hasClaudeCode(std::string_view environment);
// The value of the first CLAUDE_CODE_SESSION_ID= that starts a word and is followed by a
// non-blank: the text up to the next blank. The entries of an environment end with NUL, which
// counts as a blank.
std::optional<std::string> sessionID(std::string_view environment);
// The digits of the first CLAUDE_PID= that starts a word and is followed by a digit.
std::optional<std::string_view> claudePid(std::string_view environment);

}  // namespace markers
