#include "disk/du.h"

#include "common/text.h"
#include "discovery/shell.h"

#include <algorithm>
#include <optional>

namespace Disk {

namespace {

constexpr std::size_t kBatch = 200;  // keeps each command line well below the kernel's limit
constexpr std::uint64_t kUnit = 1024;

// A whole unsigned decimal number, "+" allowed in front; absent for anything else or when its
// bytes overflow.
std::optional<std::uint64_t> kibibytes(std::string_view text) {
  const std::optional<std::uint64_t> value = readNumber<std::uint64_t>(text);
  if (!value || *value > UINT64_MAX / kUnit) return std::nullopt;
  return value;
}

void readLine(std::string_view line, Sizes& sizes) {
  const auto tab = line.find('\t');
  if (tab == std::string_view::npos) return;
  auto number = kibibytes(trimmed(line.substr(0, tab), " \t"));
  if (!number) return;
  sizes.insert_or_assign(std::string(line.substr(tab + 1)), *number * kUnit);
}

}  // namespace

DuRunner realDu() {
  return [](const std::vector<std::string>& arguments) { return Shell::run("/usr/bin/du", arguments); };
}

void readDuOutput(std::string_view output, Sizes& sizes) {
  while (!output.empty()) {
    const auto end = output.find('\n');
    readLine(output.substr(0, end), sizes);
    if (end == std::string_view::npos) break;
    output.remove_prefix(end + 1);
  }
}

Sizes measure(const std::vector<std::string>& paths) { return measure(paths, realDu()); }

Sizes measure(const std::vector<std::string>& paths, const DuRunner& du) {
  Sizes sizes;
  for (std::size_t start = 0; start < paths.size(); start += kBatch) {
    const std::size_t end = std::min(paths.size(), start + kBatch);
    // "--" keeps a path that begins with "-" from being read as an option.
    std::vector<std::string> arguments = {"-sk", "--"};
    arguments.insert(arguments.end(), paths.begin() + start, paths.begin() + end);
    readDuOutput(du(arguments), sizes);
  }
  return sizes;
}

}  // namespace Disk
