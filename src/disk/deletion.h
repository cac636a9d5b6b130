#pragma once
// The one way the disk cleanup deletes anything for good, and its guard: only plain absolute
// paths strictly below the home folder or the checked scratch root, and never through a
// symbolic link.
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Disk {

// Deletes root + "/" + relative for good; absent on success. Tests hand in one that fails.
using Deleter = std::function<std::optional<std::string>(const std::string& root, const std::string& relative)>;

struct Deletion {
  std::string home;                        // no deletion at all when empty or "/"
  std::optional<std::string> scratchRoot;  // absent when it is not a folder of ours alone
  Deleter deleter;                         // absent: the real one

  // The user's home folder, the checked scratch root and the deleter that never follows links.
  static Deletion real();
};

// The folder under which path may be deleted and the path below it; absent when path may not be
// deleted at all.
struct Allowed {
  std::string root;
  std::string relative;
  bool operator==(const Allowed&) const = default;
};
std::optional<Allowed> allowed(const std::string& path, const Deletion& deletion);

// Why path may not be deleted at all, as a failure to show; absent when allowed() takes it.
std::optional<std::string> refusal(const std::string& path, const Deletion& deletion);
// A refusal for another reason: "Could not delete <path>: <why>".
std::string refusal(const std::string& path, const std::string& why);

// Deletes every allowed path in order; a path that may not be deleted is left alone and counts
// as a failure. Goes on past a failure and returns the first one, absent when none failed.
std::optional<std::string> deletePaths(const std::vector<std::string>& paths);
std::optional<std::string> deletePaths(const std::vector<std::string>& paths, const Deletion& deletion);

}  // namespace Disk
