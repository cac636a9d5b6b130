/*
 * Runs cmake --install from the build tree into the given prefix, stripped, while holding an
 * exclusive flock on a lock file in the build folder, so installs run one at a time.
 */
#include "install_tree.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

platform::SpawnResult installTree(const std::string& prefix) {
  const std::string lockFile = std::string(TAVLIN_BUILD_DIR) + "/install.lock";
  const int lock = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  // If the lock file cannot be opened, the install still runs, without the lock.
  if (lock >= 0) ::flock(lock, LOCK_EX);
  platform::SpawnResult installed =
      platform::spawn({TAVLIN_CMAKE, {"--install", TAVLIN_BUILD_DIR, "--prefix", prefix, "--strip"}, {},
                       platform::PipedStream::error, std::chrono::seconds(300)});
  if (lock >= 0) ::close(lock);
  return installed;
}
