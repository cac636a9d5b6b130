// Finding a display server that answers without any toolkit: the names in DISPLAY and
// WAYLAND_DISPLAY, and a connection tried to what they name.
#include "platform/display_probe.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <cstring>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/local_listener.h"
#include "support/temp_folder.h"

namespace {

using platform::XDisplay;

TEST(DisplayProbe, DisplayNamesNameOneServerWhateverScreenOrSpellingTheyUse) {
  struct Row {
    const char* name;
    std::optional<XDisplay> server;
  };
  const Row rows[] = {
      {":0", XDisplay{"", 0}},
      {":1.0", XDisplay{"", 1}},
      {"unix:2", XDisplay{"", 2}},
      {"unix/:3", XDisplay{"", 3}},
      {"localhost:10.0", XDisplay{"localhost", 10}},
      {"tcp/:4", XDisplay{"localhost", 4}},
      {"tcp/example.org:5", XDisplay{"example.org", 5}},
      {"[::1]:6", XDisplay{"[::1]", 6}},
      {"", std::nullopt},
      {"0", std::nullopt},
      {":", std::nullopt},
      {":x", std::nullopt},
      {":0.", std::nullopt},
      {":0.a", std::nullopt},
      {":-1", std::nullopt},
      {":99999", std::nullopt},
      {"smoke/host:0", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(platform::parseXDisplay(row.name), row.server) << row.name;
}

TEST(DisplayProbe, AWaylandDisplayIsASocketInTheRuntimeFolderUnlessItIsAPath) {
  EXPECT_EQ(platform::waylandSocket("wayland-0", "/run/user/1000"), "/run/user/1000/wayland-0");
  EXPECT_EQ(platform::waylandSocket("/tmp/compositor", "/run/user/1000"), "/tmp/compositor");
  EXPECT_EQ(platform::waylandSocket("/tmp/compositor", ""), "/tmp/compositor");
  EXPECT_EQ(platform::waylandSocket("wayland-0", ""), "");
  EXPECT_EQ(platform::waylandSocket("wayland-0", "relative"), "");
  EXPECT_EQ(platform::waylandSocket("", "/run/user/1000"), "");
}

TEST(DisplayProbe, ALocalSocketAnswersOnlyWhileSomethingListens) {
  TempFolder folder;
  const std::string path = folder / "wayland-7";
  EXPECT_FALSE(platform::localSocketAnswers(path));
  {
    const platform::LocalListener listening(path);
    ASSERT_FALSE(listening.failure()) << *listening.failure();
    EXPECT_TRUE(platform::localSocketAnswers(path));
  }
  writeFile(path, "");  // a leftover file, no socket
  EXPECT_FALSE(platform::localSocketAnswers(path));
  EXPECT_FALSE(platform::localSocketAnswers(""));
}

// A listening socket of the test's own, closed when it goes.
struct Listening {
  int fd = -1;
  ~Listening() {
    if (fd >= 0) ::close(fd);
  }
};

// Listens as the local X server of display number would, on its abstract socket; false when that
// name is taken (a real server of this machine).
bool listenAsLocalX(int number, Listening& listening) {
  listening.fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = "/tmp/.X11-unix/X" + std::to_string(number);
  std::memcpy(address.sun_path + 1, name.c_str(), name.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
  return ::bind(listening.fd, reinterpret_cast<const sockaddr*>(&address), length) == 0 && ::listen(listening.fd, 4) == 0;
}

// Listens on 127.0.0.1 at X's port for display number; false when the port is taken.
bool listenAsTcpX(int number, Listening& listening) {
  listening.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(6000 + number));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return ::bind(listening.fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 &&
         ::listen(listening.fd, 4) == 0;
}

TEST(DisplayProbe, AnXServerAnswersAtItsLocalSocketOrItsPort) {
  // Display numbers far above any this machine uses; the first free one is taken.
  for (int number = 731; number < 771; ++number) {
    Listening local;
    if (platform::xServerAnswers({"", number}) || !listenAsLocalX(number, local)) continue;
    EXPECT_TRUE(platform::xServerAnswers({"", number}));
    ::close(local.fd);
    local.fd = -1;
    EXPECT_FALSE(platform::xServerAnswers({"", number}));
    break;
  }
  for (int number = 731; number < 771; ++number) {
    Listening tcp;
    if (!listenAsTcpX(number, tcp)) continue;
    EXPECT_TRUE(platform::xServerAnswers({"127.0.0.1", number}));
    ::close(tcp.fd);
    tcp.fd = -1;
    EXPECT_FALSE(platform::xServerAnswers({"127.0.0.1", number}));
    break;
  }
}

}  // namespace
