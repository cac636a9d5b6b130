/*
 * Finds the mount points that hold a folder, or that lie at or below one, from
 * /proc/self/mountinfo. It takes the fifth field of each line and undoes the kernel's octal
 * escapes. mountPointOf and the one-argument mountPointsWithin resolve the path with
 * std::filesystem::canonical first, then read the table and pass both to the text-taking variants,
 * which keep the matching rule so it can run on given text. Containment is a prefix match that
 * must end at a slash or at the end of the longer path.
 */
#include "platform/mount_points.h"

#include "platform/files.h"

#include <filesystem>

namespace platform {

namespace {

constexpr std::size_t kMountInfoCap = 16 * 1024 * 1024;

// The kernel writes space, tab, line feed and backslash in mount points as \ooo.
std::string unescaped(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // A backslash counts as an escape only when three more bytes follow and all three are octal
    // digits; any other backslash is copied as it stands.
    bool octal = field[i] == '\\' && i + 3 < field.size();
    if (octal)
      for (std::size_t k = 1; k <= 3; ++k) octal = octal && field[i + k] >= '0' && field[i + k] <= '7';
    if (!octal) {
      text.push_back(field[i]);
      continue;
    }
    // Three octal digits give one byte; for example "\040" is 0*64 + 4*8 + 0 = 32, a space, so
    // "a\040b" becomes "a b".
    text.push_back(static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
    // Skips the three digits; the loop's ++i then moves past the last of them.
    i += 3;
  }
  return text;
}

// The fifth space-separated field of a mountinfo line.
std::optional<std::string_view> mountPointField(std::string_view line) {
  // Drops the first four fields (mount ID, parent ID, major:minor, root); a line with fewer than
  // four spaces, such as an empty one, yields no field.
  for (int skip = 0; skip < 4; ++skip) {
    std::size_t space = line.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    line.remove_prefix(space + 1);
  }
  return line.substr(0, line.find(' '));
}

// The argument order matters: this asks whether mountPoint is at or above folder. "/home" holds
// "/home" and "/home/a" but not "/homework", and "/" holds every path.
bool holds(const std::string& mountPoint, const std::string& folder) {
  if (mountPoint == "/") return true;
  return folder.compare(0, mountPoint.size(), mountPoint) == 0 &&
         (folder.size() == mountPoint.size() || folder[mountPoint.size()] == '/');
}

// Every mount point of a mountinfo text, in order.
std::vector<std::string> mountPoints(std::string_view mountInfo) {
  std::vector<std::string> found;
  while (!mountInfo.empty()) {
    std::size_t end = mountInfo.find('\n');
    std::string_view line = mountInfo.substr(0, end);
    mountInfo.remove_prefix(end == std::string_view::npos ? mountInfo.size() : end + 1);
    // Lines without a fifth field are skipped rather than ending the scan.
    if (auto field = mountPointField(line)) found.push_back(unescaped(*field));
  }
  return found;
}

std::optional<std::string> realPath(const std::string& path) {
  std::error_code error;
  // Resolves symbolic links, "." and ".."; a path that does not exist fails and gives absent.
  auto real = std::filesystem::canonical(path, error);
  if (error) return std::nullopt;
  return real.native();
}

}  // namespace

std::string mountPointIn(std::string_view mountInfo, const std::string& folder) {
  // "/" holds every folder, so it is the fallback. Only a strictly longer match replaces the best,
  // so among equal mount points the first in the table stays; for "/home/a/x" with "/" and "/home"
  // listed, the result is "/home".
  std::string best = "/";
  for (std::string& mountPoint : mountPoints(mountInfo))
    if (holds(mountPoint, folder) && mountPoint.size() > best.size()) best = std::move(mountPoint);
  return best;
}

std::optional<std::string> mountPointOf(const std::string& path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  // The parent folder is resolved, not the entry, so a link at path is judged by where it sits and
  // not by where it points; "/x" uses "/", and a path without any slash gives absent.
  auto parent = realPath(slash == 0 ? "/" : path.substr(0, slash));
  if (!parent) return std::nullopt;
  auto table = readSmallFile("/proc/self/mountinfo", kMountInfoCap);
  if (!table) return std::nullopt;
  return mountPointIn(*table, *parent);
}

std::vector<std::string> mountPointsWithin(std::string_view mountInfo, const std::string& folder) {
  std::vector<std::string> within;
  for (std::string& mountPoint : mountPoints(mountInfo))
    if (holds(folder, mountPoint)) within.push_back(std::move(mountPoint));
  return within;
}

std::vector<std::string> mountPointsWithin(const std::string& folder) {
  auto real = realPath(folder);
  // The table is read only once the folder has resolved.
  auto table = real ? readSmallFile("/proc/self/mountinfo", kMountInfoCap) : std::nullopt;
  if (!table) return {};
  return mountPointsWithin(*table, *real);
}

}  // namespace platform
