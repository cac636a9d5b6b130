// The hand-over socket: listening at a path for its user alone, and accepting without ever
// closing the listening socket.
#include "platform/local_listener.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Kind = platform::LocalListener::Accepted::Kind;

// A client connection to path; -1 when it could not be made.
int connectTo(const std::string& path) {
  // The terminating null is copied as well, so sun_path holds a C string. On a failed connect the
  // socket is closed before -1 is returned.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return fd;
  ::close(fd);
  return -1;
}

TEST(LocalListener, AcceptsEachWaitingConnectionAndSaysWhenNoneIsLeft) {
  TempFolder folder;
  const std::string path = folder / "copy.socket";
  // A plain file at the socket's path must be replaced. The checks that follow require a socket
  // there afterwards, with permission bits exactly 0600.
  writeFile(path, "");  // what a crashed copy left behind
  platform::LocalListener listener(path);
  ASSERT_FALSE(listener.failure()) << *listener.failure();
  struct stat info {};
  ASSERT_EQ(::lstat(path.c_str(), &info), 0);
  EXPECT_TRUE(S_ISSOCK(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0600u);

  // Both connects finish before any accept because the kernel queues them on the listening socket.
  const int first = connectTo(path), second = connectTo(path);
  ASSERT_GE(first, 0);
  ASSERT_GE(second, 0);
  // Each accepted descriptor is closed by the test; the listening socket stays open for the next
  // accept.
  for (int i = 0; i < 2; ++i) {
    const platform::LocalListener::Accepted accepted = listener.accept();
    EXPECT_EQ(accepted.kind, Kind::connection);
    platform::closeDescriptor(accepted.fd);
  }
  // With the queue empty, accept returns kind none at once instead of waiting, or the test would
  // hang here.
  EXPECT_EQ(listener.accept().kind, Kind::none);
  ::close(first);
  ::close(second);
}

// Destroying a listener removes the socket file only while that file is still its own. The old
// listener goes after a newer one took the path, and the newer socket must still accept
// connections.
TEST(LocalListener, RemovesItsSocketWhenItGoesButNoSocketThatReplacedIt) {
  TempFolder folder;
  const std::string path = folder / "copy.socket";
  { const platform::LocalListener listener(path); }
  EXPECT_FALSE(fs::exists(fs::symlink_status(path)));

  auto old = std::make_unique<platform::LocalListener>(path);
  const platform::LocalListener newer(path);  // took the place meanwhile
  old.reset();
  const int connection = connectTo(path);
  EXPECT_GE(connection, 0);
  ::close(connection);
}

// A directory at the path is not removed. The listener reports a failure, holds no descriptor
// (-1), and the directory remains.
TEST(LocalListener, AFolderInItsPlaceIsAFailureNotReplaced) {
  TempFolder folder;
  const std::string path = folder / "copy.socket";
  fs::create_directory(path);
  const platform::LocalListener listener(path);
  EXPECT_TRUE(listener.failure());
  EXPECT_EQ(listener.descriptor(), -1);
  EXPECT_TRUE(fs::is_directory(path));
}

}  // namespace
