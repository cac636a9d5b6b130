#include "platform/set_aside.h"

#include "common/plain_path.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/file.h>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// Hidden, so that nothing lists it as an item of its own while a removal works on it.
constexpr std::string_view kPrefix = ".tavlin-removing-";
constexpr std::size_t kDigits = 16;
constexpr int kAttempts = 16;

std::string freshName(const std::string& original) {
  std::random_device random;
  const unsigned long long value = (static_cast<unsigned long long>(random()) << 32) | random();
  char digits[kDigits + 1];
  std::snprintf(digits, sizeof digits, "%016llx", value);
  std::string name = std::string(kPrefix) + digits;
  // The old name rides along so that a removal that dies half-way can be undone by the next look.
  if (name.size() + 1 + original.size() <= NAME_MAX) name += "-" + original;
  return name;
}

// rename(2) within one folder that never replaces an entry; the errno on failure.
int renameFresh(int folder, const std::string& from, const std::string& to) {
  if (::renameat2(folder, from.c_str(), folder, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL) return errno;
  // A file system without RENAME_NOREPLACE: look first.
  struct stat info {};
  if (::fstatat(folder, to.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0) return EEXIST;
  return ::renameat(folder, from.c_str(), folder, to.c_str()) == 0 ? 0 : errno;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }

// Whether another open description holds the folder's lock; a file system without flock holds
// nothing and tells nothing.
bool lockedElsewhere(const Folder& folder) {
  return ::flock(folder.descriptor(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
}

}  // namespace

Aside setAside(const Folder& parent, const std::string& name, const Folder& expected) {
  if (!isPlainComponent(name)) return {{}, false, false, "not a plain name"};
  if (lockedElsewhere(expected)) return {{}, false, true, std::nullopt};
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string holding = freshName(name);
    const int error = renameFresh(parent.descriptor(), name, holding);
    if (error == EEXIST) continue;
    if (error != 0) return {{}, false, false, std::generic_category().message(error)};
    if (holds(parent, holding, expected)) return {std::move(holding), false, false, std::nullopt};
    // What had the name is not the folder that was checked: it goes back untouched.
    renameFresh(parent.descriptor(), holding, name);
    return {{}, true, false, std::nullopt};
  }
  return {{}, false, false, "no free private name"};
}

bool putBack(const Folder& parent, const std::string& holding, const std::string& name, const Folder& expected) {
  return holds(parent, holding, expected) && renameFresh(parent.descriptor(), holding, name) == 0;
}

PrivateName readPrivateName(const std::string& name) {
  if (name.size() < kPrefix.size() + kDigits || name.compare(0, kPrefix.size(), kPrefix) != 0) return {};
  for (std::size_t i = kPrefix.size(); i < kPrefix.size() + kDigits; ++i)
    if (!isHexDigit(name[i])) return {};
  const std::size_t rest = kPrefix.size() + kDigits;
  if (name.size() == rest) return {true, std::nullopt};
  if (name[rest] != '-') return {};
  std::string original = name.substr(rest + 1);
  if (!isPlainComponent(original)) return {true, std::nullopt};
  return {true, std::move(original)};
}

// Anyone can make a folder of such a name: it only ever moves within parent, and never over an
// entry, so the worst a forged one does is show up among the items under the name it carries.
Restored restoreLeftBehind(const Folder& parent, const std::string& name) {
  const PrivateName read = readPrivateName(name);
  if (!read.isPrivate) return {};
  // Gone meanwhile, or a link: nothing to put back, nothing to list.
  std::optional<Folder> folder = parent.child(name);
  if (!folder) return {LeftBehind::leftAlone, {}};
  if (::flock(folder->descriptor(), LOCK_EX | LOCK_NB) != 0)
    return {errno == EWOULDBLOCK ? LeftBehind::leftAlone : LeftBehind::stays, {}};
  if (!read.original || !holds(parent, name, *folder) || renameFresh(parent.descriptor(), name, *read.original) != 0)
    return {LeftBehind::stays, {}};
  return {LeftBehind::restored, *read.original};
}

}  // namespace platform
