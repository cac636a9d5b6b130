#pragma once
// The pieces of /proc/PID/stat that the readers of proc_fs.h share; apart so they can be tested on
// made-up text and on a tree of processes without the children files.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace platform {

// Field n (1-based, as proc(5) counts) of the text of /proc/PID/stat. Field 2, the command name,
// may itself hold spaces and ")", so the fields after it are counted from the last ")".
std::optional<std::string_view> statField(std::string_view stat, int field);
// The same field as a number; absent when missing or not a decimal number.
std::optional<std::uint64_t> statNumber(std::string_view stat, int field);

// The processes whose parent (field 4 of their stat) is pid, found by reading every /proc/*/stat;
// at most limit.
std::vector<std::int32_t> childPidsByParent(std::int32_t pid, std::size_t limit);

}  // namespace platform
