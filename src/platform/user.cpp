/*
 * Finds the home folder from $HOME, falling back to the password database entry for the real user
 * id, and builds the config and cache folders from XDG variables or that home. The remaining
 * functions hand back PATH, SUDO_UID and process ids as the environment and system calls give
 * them. Nothing is cached, so each call reads them afresh.
 */
#include "platform/user.h"

#include "common/text.h"

#include <cstdlib>
#include <pwd.h>
#include <unistd.h>
#include <vector>

namespace platform {

namespace {

// Absolute, not the root, without trailing "/"; empty when the text is none of that.
std::string usableFolder(std::string folder) {
  // Relative or empty text is refused. Trailing slashes go, so "/home/u//" gives "/home/u", while
  // "///" shrinks to "/" and is refused as the root.
  if (folder.empty() || folder.front() != '/') return {};
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder == "/" ? std::string() : folder;
}

std::string passwordDatabaseHome() {
  // Without a known limit sysconf gives -1, and 16384 bytes are used instead; any failed lookup
  // yields an empty home.
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr ||
      found->pw_dir == nullptr)
    return {};
  return found->pw_dir;
}

}  // namespace

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (std::string folder = usableFolder(home ? home : ""); !folder.empty()) return folder;
  return usableFolder(passwordDatabaseHome());
}

namespace {

// $variable when absolute, else the folder of that name in the home folder.
std::string baseFolder(const char* variable, const char* inHome) {
  const char* configured = std::getenv(variable);
  if (configured && configured[0] == '/') return configured;
  const std::string home = homeFolder();
  return home.empty() ? std::string() : home + "/" + inHome;
}

}  // namespace

std::string configFolder() { return baseFolder("XDG_CONFIG_HOME", ".config"); }

std::string cacheFolder() { return baseFolder("XDG_CACHE_HOME", ".cache"); }

std::string searchPath() {
  const char* path = std::getenv("PATH");
  return path ? path : "";
}

std::uint32_t userId() { return ::getuid(); }

std::optional<std::uint32_t> sudoUserId() {
  const char* text = std::getenv("SUDO_UID");
  return text ? readNumber<std::uint32_t>(text) : std::nullopt;
}

std::int32_t ownPid() { return ::getpid(); }

}  // namespace platform
