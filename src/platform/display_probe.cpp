#include "platform/display_probe.h"

#include <charconv>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

#include "common/shortage.h"
#include "platform/bounded_probe.h"

namespace platform {

namespace {

using Clock = std::chrono::steady_clock;

// X's TCP ports start here, one per display number.
constexpr int kXTcpBase = 6000;

std::string environmentText(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

bool isTcpProtocol(std::string_view protocol) {
  return protocol == "tcp" || protocol == "inet" || protocol == "inet6";
}

// A connection to address that is made within limit; the socket is closed again at once.
bool connects(int family, const sockaddr* address, socklen_t length, std::chrono::milliseconds limit) {
  const int fd = ::socket(family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  bool made = ::connect(fd, address, length) == 0;
  if (!made && errno == EINPROGRESS) {
    pollfd watched{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    made = ::poll(&watched, 1, static_cast<int>(limit.count())) == 1 &&
           ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
  }
  ::close(fd);
  return made;
}

// path may start with NUL: an abstract socket, whose name is the bytes that follow.
bool unixConnects(std::string_view path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.empty() || path.size() >= sizeof address.sun_path) return false;
  std::memcpy(address.sun_path, path.data(), path.size());
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + path.size() + (path[0] ? 1 : 0));
  // A local connection is made or refused at once: a server whose queue is full counts as silent.
  return connects(AF_UNIX, reinterpret_cast<const sockaddr*>(&address), length, std::chrono::milliseconds(0));
}

struct TcpAddress {
  int family = 0;
  sockaddr_storage address{};
  socklen_t length = 0;
};

std::vector<TcpAddress> resolve(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  std::vector<TcpAddress> addresses;
  if (::getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found) != 0) return addresses;
  for (const addrinfo* entry = found; entry; entry = entry->ai_next) {
    if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
    TcpAddress address{entry->ai_family, {}, entry->ai_addrlen};
    std::memcpy(&address.address, entry->ai_addr, entry->ai_addrlen);
    addresses.push_back(address);
  }
  ::freeaddrinfo(found);
  return addresses;
}

bool tcpAnswers(const XDisplay& display, std::chrono::milliseconds limit) {
  const Clock::time_point deadline = Clock::now() + limit;
  std::string host = display.host;
  if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  const int port = kXTcpBase + display.number;
  // A name server that does not answer must not hold the start: the look gives up in time. No
  // thread to ask it on is taken for no answer, as before any look has begun.
  std::optional<std::vector<TcpAddress>> addresses;
  cutShort([&] { addresses = boundedProbe("display " + host, [host, port] { return resolve(host, port); }, limit); });
  if (!addresses) return false;
  for (const TcpAddress& address : *addresses) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    if (connects(address.family, reinterpret_cast<const sockaddr*>(&address.address), address.length, left)) return true;
  }
  return false;
}

}  // namespace

DisplaySetting currentDisplaySetting() {
  return {environmentText("QT_QPA_PLATFORM"), environmentText("DISPLAY"), environmentText("WAYLAND_DISPLAY"),
          environmentText("XDG_RUNTIME_DIR")};
}

std::optional<XDisplay> parseXDisplay(std::string_view name) {
  std::string_view protocol;
  if (const std::size_t slash = name.rfind('/'); slash != std::string_view::npos) {
    protocol = name.substr(0, slash);
    name.remove_prefix(slash + 1);
  }
  const std::size_t colon = name.rfind(':');
  if (colon == std::string_view::npos) return std::nullopt;
  XDisplay display{std::string(name.substr(0, colon)), 0};
  const std::string_view rest = name.substr(colon + 1);
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), display.number);
  if (error != std::errc() || end == rest.data() || display.number < 0 || display.number > 65535 - kXTcpBase)
    return std::nullopt;
  // What may follow is the screen, which names no other server.
  const std::string_view screen(end, static_cast<std::size_t>(rest.data() + rest.size() - end));
  if (!screen.empty() && (screen[0] != '.' || screen.size() == 1 ||
                          screen.substr(1).find_first_not_of("0123456789") != std::string_view::npos))
    return std::nullopt;
  if (display.host == "unix" || protocol == "unix") display.host.clear();
  else if (display.host.empty() && isTcpProtocol(protocol)) display.host = "localhost";
  else if (!protocol.empty() && !isTcpProtocol(protocol)) return std::nullopt;
  return display;
}

std::string waylandSocket(std::string_view name, std::string_view runtimeFolder) {
  if (name.empty()) return {};
  if (name.front() == '/') return std::string(name);
  if (runtimeFolder.empty() || runtimeFolder.front() != '/') return {};
  return std::string(runtimeFolder) + "/" + std::string(name);
}

bool xServerAnswers(const XDisplay& display, std::chrono::milliseconds limit) {
  if (!display.host.empty()) return tcpAnswers(display, limit);
  // The X libraries try the abstract socket first, then the one in the file system.
  const std::string path = "/tmp/.X11-unix/X" + std::to_string(display.number);
  return unixConnects(std::string(1, '\0') + path) || unixConnects(path);
}

bool localSocketAnswers(const std::string& path) {
  return !path.empty() && unixConnects(path);
}

}  // namespace platform
