/*
 * Makes a temporary folder under /dev/shm and keeps it only when it lies on another device than
 * the system's temporary folder; otherwise m_path stays empty. The destructor removes the folder
 * and its contents, ignoring errors.
 */
#include "support/shm_folder.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace {

bool sameDevice(const std::string& a, const std::string& b) {
  struct stat first {}, second {};
  return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 && first.st_dev == second.st_dev;
}

}  // namespace

ShmFolder::ShmFolder() {
  std::string pattern = "/dev/shm/tavlin-test-XXXXXX";
  if (!::mkdtemp(pattern.data())) return;
  // mkdtemp filled in pattern in place; a folder on the same device is removed again, so made()
  // reports false.
  if (sameDevice(pattern, std::filesystem::temp_directory_path().string())) {
    ::rmdir(pattern.c_str());
    return;
  }
  m_path = pattern;
}

ShmFolder::~ShmFolder() {
  if (m_path.empty()) return;
  std::error_code ignored;
  std::filesystem::remove_all(m_path, ignored);
}
