#pragma once
// Folder sizes from du, many folders per run.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Disk {

// Runs du with the given arguments and returns its standard output ("" when it cannot start).
using DuRunner = std::function<std::string(const std::vector<std::string>& arguments)>;
DuRunner realDu();

using Sizes = std::unordered_map<std::string, std::uint64_t>;

// Each path's size in bytes as du reports it (1 KiB units); paths du did not report are missing.
// Blocking; one run per 200 paths.
Sizes measure(const std::vector<std::string>& paths);
Sizes measure(const std::vector<std::string>& paths, const DuRunner& du);

// Adds the sizes of du -sk output lines ("<KiB>\t<path>") to sizes; unreadable lines are skipped.
void readDuOutput(std::string_view output, Sizes& sizes);

}  // namespace Disk
