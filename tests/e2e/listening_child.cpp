/*
 * Opens a loopback listener on a port the kernel picks and reports that port, or publishes a ready
 * file whole and then blocks until the process is killed.
 */
#include "listening_child.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

std::optional<std::uint16_t> listenOnLoopback(bool six) {
  const int fd = ::socket(six ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  if (fd < 0) return std::nullopt;
  sockaddr_in v4{};
  sockaddr_in6 v6{};
  v4.sin_family = AF_INET;
  v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  v6.sin6_family = AF_INET6;
  v6.sin6_addr = in6addr_loopback;
  auto* address = six ? reinterpret_cast<sockaddr*>(&v6) : reinterpret_cast<sockaddr*>(&v4);
  socklen_t length = six ? sizeof v6 : sizeof v4;
  // The port is left at zero, so bind takes a free one and getsockname writes it back into the
  // same struct; on success the socket stays open.
  if (::bind(fd, address, length) != 0 || ::listen(fd, 1) != 0 || ::getsockname(fd, address, &length) != 0) {
    ::close(fd);
    return std::nullopt;
  }
  return ntohs(six ? v6.sin6_port : v4.sin_port);
}

void announceAndWait(const std::string& path, const std::string& text) {
  const std::string part = path + ".part";
  std::ofstream(part) << text;
  std::error_code error;
  // A failed rename is ignored.
  std::filesystem::rename(part, path, error);
  // pause returns after each handled signal, so the loop keeps waiting.
  for (;;) ::pause();
}
