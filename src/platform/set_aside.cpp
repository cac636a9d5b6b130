#include "platform/set_aside.h"

#include "common/plain_path.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <random>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <unistd.h>

namespace platform {

namespace {

// Hidden, so that nothing lists it as an item of its own.
constexpr std::string_view kPrefix = ".tavlin-removing-";
constexpr int kAttempts = 16;

std::string freshName() {
  std::random_device random;
  const unsigned long long value = (static_cast<unsigned long long>(random()) << 32) | random();
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx", value);
  return std::string(kPrefix) + digits;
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

bool isExpected(const Folder& parent, const std::string& name, const Folder& expected) {
  const std::optional<FileInfo> found = parent.info(name);
  const std::optional<FileId> wanted = expected.identity();
  return found && wanted && found->type == EntryType::directory && found->id == *wanted;
}

}  // namespace

Aside setAside(const Folder& parent, const std::string& name, const Folder& expected) {
  if (!isPlainComponent(name)) return {{}, false, "not a plain name"};
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    std::string holding = freshName();
    const int error = renameFresh(parent.descriptor(), name, holding);
    if (error == EEXIST) continue;
    if (error != 0) return {{}, false, std::generic_category().message(error)};
    if (isExpected(parent, holding, expected)) return {std::move(holding), false, std::nullopt};
    // What had the name is not the folder that was checked: it goes back untouched.
    renameFresh(parent.descriptor(), holding, name);
    return {{}, true, std::nullopt};
  }
  return {{}, false, "no free private name"};
}

bool putBack(const Folder& parent, const std::string& holding, const std::string& name, const Folder& expected) {
  return isExpected(parent, holding, expected) && renameFresh(parent.descriptor(), holding, name) == 0;
}

}  // namespace platform
