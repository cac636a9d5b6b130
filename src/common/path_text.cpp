/*
 * Splits and abbreviates slash-separated path text.
 */
#include "common/path_text.h"

std::string lastPathComponent(std::string_view path) {
  // Skips trailing slashes, so "/a/b//" trims to "/a/b" and yields "b". A path of only slashes has
  // no such character and yields "/".
  std::size_t end = path.find_last_not_of('/');
  if (end == std::string_view::npos) return path.empty() ? std::string() : std::string("/");
  std::string_view trimmed = path.substr(0, end + 1);
  std::size_t slash = trimmed.rfind('/');
  return std::string(slash == std::string_view::npos ? trimmed : trimmed.substr(slash + 1));
}

std::string parentFolder(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return ".";
  return slash == 0 ? "/" : std::string(path.substr(0, slash));
}

std::string withTilde(std::string_view path, std::string_view home) {
  // A home of "/" would put every absolute path under "~", so it is left alone.
  if (home.empty() || home == "/" || !path.starts_with(home)) return std::string(path);
  const std::string_view rest = path.substr(home.size());
  if (rest.empty()) return "~";
  if (rest.front() != '/') return std::string(path);
  return "~" + std::string(rest);
}
