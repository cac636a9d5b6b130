#include "platform/private_folder.h"

#include <sys/stat.h>

namespace platform {

bool isPrivateFolder(const std::string& path, std::uint32_t uid) {
  struct stat info {};
  if (::lstat(path.c_str(), &info) != 0) return false;
  return S_ISDIR(info.st_mode) && info.st_uid == uid && (info.st_mode & (S_IWGRP | S_IWOTH)) == 0;
}

}  // namespace platform
