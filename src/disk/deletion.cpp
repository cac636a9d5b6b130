/*
 * Decides whether a path may be deleted and passes each allowed path to a deleter, split into a
 * root and the path below it. allowed() picks the deeper of the home folder and the scratch root
 * that holds the path. refusal() words why allowed() rejects a path, and deletePaths() runs both
 * over a list.
 */
#include "disk/deletion.h"

#include "common/plain_path.h"
#include "disk/disk_context.h"
#include "platform/remove_tree.h"

namespace Disk {

namespace {

// The rest of path below root, when path lies strictly below it; root must be plain itself.
std::optional<std::string> below(const std::string& path, const std::string& root) {
  // Root "/" would hold every path. below("/home/a/x", "/home/a") gives "x", while "/home/ab" and
  // "/home/a/" give nothing.
  if (root == "/" || !isPlainAbsolute(root)) return std::nullopt;
  if (path.size() <= root.size() + 1 || path.compare(0, root.size(), root) != 0 || path[root.size()] != '/')
    return std::nullopt;
  return path.substr(root.size() + 1);
}

}  // namespace

Deletion Deletion::real() { return {Disk::home(), checkedScratchRoot(), platform::removeTree}; }

std::optional<Allowed> allowed(const std::string& path, const Deletion& deletion) {
  // An empty or "/" home refuses every path, even one that lies below a checked scratch root.
  if (deletion.home.empty() || deletion.home == "/" || !isPlainAbsolute(path)) return std::nullopt;
  std::optional<Allowed> found;
  if (auto rest = below(path, deletion.home)) found = Allowed{deletion.home, *rest};
  // Of two roots that both hold the path, the deeper: fewer folders on the way are trusted as given.
  if (deletion.scratchRoot && (!found || deletion.scratchRoot->size() > found->root.size()))
    if (auto rest = below(path, *deletion.scratchRoot)) found = Allowed{*deletion.scratchRoot, *rest};
  return found;
}

std::optional<std::string> deletePaths(const std::vector<std::string>& paths) {
  return deletePaths(paths, Deletion::real());
}

std::string refusal(const std::string& path, const std::string& why) { return "Could not delete " + path + ": " + why; }

std::optional<std::string> refusal(const std::string& path, const Deletion& deletion) {
  if (deletion.home.empty() || deletion.home == "/")
    return refusal(path, "nothing is deleted while the home folder is unknown or \"/\"");
  // allowed() is asked first so that a deletable path never gets a reason; the order of the checks
  // after it picks the most specific one.
  if (allowed(path, deletion)) return std::nullopt;
  if (!isPlainAbsolute(path)) return refusal(path, "it is not a plain absolute path");
  return refusal(path, "it lies neither below the home folder nor below the scratch root");
}

std::optional<std::string> deletePaths(const std::vector<std::string>& paths, const Deletion& deletion) {
  std::optional<std::string> first;
  for (const std::string& path : paths) {
    std::optional<std::string> failure;
    if (auto place = allowed(path, deletion)) {
      const Deleter& deleter = deletion.deleter ? deletion.deleter : platform::removeTree;
      failure = deleter(place->root, place->relative);
    } else {
      failure = refusal(path, deletion);
    }
    // Later failures are dropped, but the paths after a failure are still tried.
    if (failure && !first) first = std::move(failure);
  }
  return first;
}

}  // namespace Disk
