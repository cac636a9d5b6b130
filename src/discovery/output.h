#pragma once
// Background tasks of a session write to /tmp/claude-<uid>/<project>/<session>/tasks/<task>.output;
// a process still writing there tells which session started it even when its environment is hidden.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Output {

using FdPath = std::function<std::string(std::int32_t pid, int fd)>;

// The session of the task output file that the process writes to (fd 1, then fd 2).
std::optional<std::string> session(std::int32_t pid, const FdPath& fdPath);
// The session ID in a path ending .../claude-<digits>/<project>/<session>/tasks/<file>.
std::optional<std::string> sessionInPath(std::string_view path);

}  // namespace Output
