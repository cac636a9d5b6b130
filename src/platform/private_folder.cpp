/*
 * Uses lstat to check that a path is a real directory owned by a uid that neither group nor others
 * may write, and makes such a folder when it is missing.
 */
#include "platform/private_folder.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

bool isPrivateFolder(const std::string& path, std::uint32_t uid) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

std::string ownPrivateFolder(const std::string& path, std::uint32_t uid) {
  // EEXIST is no failure: an entry that already exists goes on to the check, which refuses it
  // unless it passes.
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return {};
  return isPrivateFolder(path, uid) ? path : std::string();
}

}  // namespace platform
